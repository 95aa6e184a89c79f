#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the demonstration needs, builds both programs, pelluna and
# pelluna-render, into build/demo/bin, says so, and starts the window. JOBS=N
# builds N at a time (default: the processors this process may use).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/demo/bin # the README's PATH line names this folder
bash scripts/deps.sh demo
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=Release -DPELLUNA_TESTS=OFF -DPELLUNA_BENCH=OFF \
  -DPELLUNA_TOOLS=ON -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$PWD/$bin" >/dev/null
cmake --build build/demo -j"${JOBS:-$(nproc)}" --target pelluna pelluna-render
echo "pelluna and pelluna-render are in $bin; to call them by name in this shell:"
echo "  export PATH=\"\$PWD/$bin:\$PATH\""
exec "$bin/pelluna"
