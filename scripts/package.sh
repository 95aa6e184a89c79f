#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Debian packages pelluna and pelluna-dev in build/pkg from a
# configure of their own: the programs and the libraries only, no tests and
# no benchmarks. JOBS=N builds N at a time (default: the processors this
# process may use).
#   usage: bash scripts/package.sh [--configure-only] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
configure_only=0
if [[ ${1:-} == --configure-only ]]; then
  configure_only=1
  shift
fi
build=${1:-build/pkg}
bash scripts/deps.sh demo package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELLUNA_TESTS=OFF -DPELLUNA_BENCH=OFF \
  >/dev/null
((configure_only)) && exit 0
cmake --build "$build" -j"${JOBS:-$(nproc)}"
(cd "$build" && cpack -G DEB >/dev/null)
echo "Packages: $(ls "$build"/pelluna*.deb | tr '\n' ' ')"
