#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages pelluna and pelluna-render need, builds
# both and installs them with their man pages, bash completion, libraries,
# headers, CMake package and pkg-config file: into PREFIX when given,
# otherwise system-wide under /usr/local. sudo only where PREFIX is not
# writable. JOBS=N builds N at a time (default: the processors this process
# may use).   usage: bash scripts/install.sh [PREFIX]
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(realpath -m "${1:-/usr/local}")
bash scripts/deps.sh demo
cmake -S . -B build/install -DCMAKE_BUILD_TYPE=Release -DPELLUNA_TESTS=OFF -DPELLUNA_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build build/install -j"${JOBS:-$(nproc)}"
SUDO=""
if [[ $(id -u) -ne 0 ]] && ! { mkdir -p "$prefix" 2>/dev/null && [[ -w $prefix ]]; }; then
  SUDO=sudo
fi
$SUDO cmake --install build/install
echo "Installed into $prefix: $prefix/bin/pelluna, $prefix/bin/pelluna-render"
