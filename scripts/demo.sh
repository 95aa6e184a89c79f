#!/usr/bin/env bash
# Installs what the demonstration needs, builds it and starts it. JOBS=N
# builds N at a time (default: the processors this process may use).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh demo
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=Release -DPELLUNA_TESTS=OFF -DPELLUNA_BENCH=OFF \
  -DPELLUNA_TOOLS=OFF >/dev/null
cmake --build build/demo -j"${JOBS:-$(nproc)}" --target pelluna
exec build/demo/app/pelluna
