#!/usr/bin/env bash
# Installs what the tests need, builds everything (native, sanitizers,
# 32-bit Windows) and runs every test. Exit code 0 only if all pass.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=$(nproc)

bash scripts/deps.sh build windows e2e

echo "== 32-bit Windows build (MinGW-w64 i686)"
cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DPELLUNA_WERROR=ON >/dev/null
cmake --build build/win32 -j"$JOBS"

echo "== Native build and tests"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPELLUNA_WERROR=ON \
  -DPELLUNA_WIN32_EXE="$ROOT/build/win32/app/pelluna.exe" >/dev/null
cmake --build build/release -j"$JOBS"
status=0
(cd build/release && ctest -j"$JOBS" --output-on-failure) | tee build/release-ctest.log || status=1

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DPELLUNA_SANITIZE=ON -DPELLUNA_BENCH=OFF \
  -DPELLUNA_WERROR=ON >/dev/null
cmake --build build/asan -j"$JOBS"
(cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest -j"$JOBS" --output-on-failure -LE e2e) | tee build/asan-ctest.log || status=1

# One closing line over both runs.
summary() { sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1 \2/p' "$1" | tail -1; }
read -r f1 t1 <<<"$(summary build/release-ctest.log || echo '1 1')"
read -r f2 t2 <<<"$(summary build/asan-ctest.log || echo '1 1')"
f1=${f1:-1}; t1=${t1:-1}; f2=${f2:-1}; t2=${t2:-1}
failed=$((f1 + f2)); total=$((t1 + t2))
echo "$((total - failed)) passed, $failed failed"
[[ $status -eq 0 && $failed -eq 0 ]]
