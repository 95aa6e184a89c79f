#!/usr/bin/env bash
# Builds the web version and serves it on http://127.0.0.1:8000/ until
# Ctrl+C (PORT=N serves on another port). The page is the folder
# build/web/site: index.html, pelluna.js/.wasm (WebAssembly SIMD) and
# pelluna-scalar.js/.wasm, static files that any web server can serve;
# beside it examples/ (the embeddable module's example pages) and module/
# (the module they import). JOBS=N builds N at a time (default: the
# processors this process may use).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh web-build
emcmake cmake -S . -B build/web >/dev/null
cmake --build build/web -j"${JOBS:-$(nproc)}"
echo "Examples of the embeddable module: http://127.0.0.1:${PORT:-8000}/examples/"
exec node scripts/serve-web.js build/web/site "${PORT:-8000}"
