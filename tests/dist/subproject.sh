#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Pelluna as another project's subproject: without GoogleTest or Google
# Benchmark it configures with no tests, benchmarks or messages about
# them, installs nothing and leaves CPack alone, and the consumer builds
# on the Pelluna:: targets. On its own,
# without GoogleTest, Pelluna still configures and says once why there are
# no tests.
# usage: subproject.sh SOURCE_DIR CXX INTREE_CONSUMER
set -euo pipefail
src=$1 cxx=$2 intree=$3
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
hide=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)

cmake -S "$here/consumer" -B "$tmp/sub" -DCMAKE_CXX_COMPILER="$cxx" -DPELLUNA_SOURCE_DIR="$src" \
  "${hide[@]}" >"$tmp/sub.log" 2>&1 || { cat "$tmp/sub.log"; exit 1; }
if grep -E 'GoogleTest|Benchmark' "$tmp/sub.log"; then
  echo "FAIL: a subproject build talks about tests or benchmarks" >&2
  exit 1
fi
(cd "$tmp/sub" && ctest -N) | grep -qx 'Total Tests: 0' ||
  { echo "FAIL: a subproject build registers tests" >&2; exit 1; }
[[ ! -e $tmp/sub/CPackConfig.cmake ]] || { echo "FAIL: a subproject sets up CPack" >&2; exit 1; }
cmake --build "$tmp/sub" --target ripple_consumer -j4 >/dev/null
got=$("$tmp/sub/ripple_consumer")
[[ $got == "$("$intree")" ]] || { echo "FAIL: subproject consumer printed: $got" >&2; exit 1; }
cmake --install "$tmp/sub" --prefix "$tmp/sub-prefix" >/dev/null
if [[ -n $(find "$tmp/sub-prefix" -type f 2>/dev/null) ]]; then
  echo "FAIL: installing the parent project installs Pelluna's files" >&2
  exit 1
fi

cmake -S "$src" -B "$tmp/top" -DCMAKE_CXX_COMPILER="$cxx" "${hide[@]}" >"$tmp/top.log" 2>&1 ||
  { cat "$tmp/top.log"; echo "FAIL: configure without GoogleTest fails" >&2; exit 1; }
n=$(grep -c 'GoogleTest not found, so the tests are skipped' "$tmp/top.log" || true)
[[ $n -eq 1 ]] || { cat "$tmp/top.log"; echo "FAIL: $n messages about GoogleTest, not 1" >&2; exit 1; }
n=$(grep -c 'Google Benchmark not found, so the benchmarks are skipped' "$tmp/top.log" || true)
[[ $n -eq 1 ]] || { cat "$tmp/top.log"; echo "FAIL: $n messages about Benchmark, not 1" >&2; exit 1; }
echo "subproject and GoogleTest-less configures are fine"
