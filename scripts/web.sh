#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the web version and serves it on http://127.0.0.1:8000/ until
# Ctrl+C (PORT=N serves on another port). The page is the folder
# build/web/site: index.html, pelluna.js/.wasm (WebAssembly SIMD) and
# pelluna-scalar.js/.wasm, static files that any web server can serve;
# beside it examples/ (the embeddable module's example pages) and module/
# (the module they import). JOBS=N builds N at a time (default: the
# processors this process may use).
#
# web.sh --package builds only the embeddable module, the npm package folder
# build/web/package/, packs it into build/web/pelluna-VERSION.tgz (where npm
# is installed) and serves nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
package=0
case ${1:-} in
--package) package=1 ;;
"") ;;
*)
  echo "usage: bash scripts/web.sh [--package]" >&2
  exit 2
  ;;
esac

bash scripts/deps.sh web-build
emcmake cmake -S . -B build/web >/dev/null
if ((package)); then
  cmake --build build/web -j"${JOBS:-$(nproc)}" --target pelluna_web_module pelluna_web_module_scalar
  echo "The module's package folder: build/web/package/"
  if command -v npm >/dev/null; then
    npm pack --silent --pack-destination build/web build/web/package >/dev/null
    echo "Packed: $(ls -t build/web/pelluna-*.tgz | head -n 1)"
  fi
  exit 0
fi
cmake --build build/web -j"${JOBS:-$(nproc)}"
echo "Examples of the embeddable module: http://127.0.0.1:${PORT:-8000}/examples/"
exec node scripts/serve-web.js build/web/site "${PORT:-8000}"
