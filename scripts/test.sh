#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the tests need, builds everything (native, sanitizers,
# 32-bit Windows, web) and runs every test. Exit code 0 only if all pass.
# JOBS=N builds and tests N at a time (default: the processors this process
# may use).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=${JOBS:-$(nproc)}
[[ $JOBS =~ ^[1-9][0-9]*$ ]] || { echo "test.sh: JOBS must be a positive number, not '$JOBS'" >&2; exit 2; }

bash scripts/deps.sh build windows e2e fuzz package web

echo "== 32-bit Windows build (MinGW-w64 i686)"
cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DPELLUNA_WERROR=ON >/dev/null
cmake --build build/win32 -j"$JOBS"

echo "== Web build (Emscripten)"
emcmake cmake -S . -B build/web -DPELLUNA_WERROR=ON >/dev/null
cmake --build build/web -j"$JOBS"

echo "== Native build and tests"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPELLUNA_WERROR=ON \
  -DPELLUNA_WIN32_EXE="$ROOT/build/win32/app/pelluna.exe" \
  -DPELLUNA_WEB_SITE="$ROOT/build/web/site" >/dev/null
cmake --build build/release -j"$JOBS"
status=0
(cd build/release && ctest -j"$JOBS" --output-on-failure) | tee build/release-ctest.log || status=1

# sanitizer_suite NAME CXX CC [CMAKE_ARGS...]: a Debug build with ASan + UBSan
# and its tests (the end-to-end ones run in the release build only).
sanitizer_suite() {
  local name=$1 cxx=$2 cc=$3
  shift 3
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests ($cxx)"
  CXX=$cxx CC=$cc cmake -S . -B "build/$name" -DCMAKE_BUILD_TYPE=Debug -DPELLUNA_SANITIZE=ON \
    -DPELLUNA_BENCH=OFF -DPELLUNA_WERROR=ON "$@" >/dev/null
  cmake --build "build/$name" -j"$JOBS"
  (cd "build/$name" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest -j"$JOBS" --output-on-failure -LE e2e) | tee "build/$name-ctest.log" || status=1
}
sanitizer_suite asan g++ gcc
# Clang's also holds the fuzz targets: each test replays its target's seeds.
sanitizer_suite clang-asan clang++ clang -DPELLUNA_FUZZ=ON
# Fuzzing mutates at random, so it is a step of its own, not a test: 30 s a
# target from its seeds; a finding fails the run.
echo "== Fuzzing, 30 s a target"
bash scripts/fuzz.sh 30 | tee build/fuzz.log || status=1

# Which suites ran and what each found, then one closing line over every
# run, alone on its line in this exact form (CI reads it).
summary() { sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1 \2/p' "$1" | tail -1; }
# CTest counts a skipped test (the soak run, unless asked for) as not failed;
# it is reported apart.
skipped_in() { grep -c '^[[:space:]]*[0-9]* - .* (Skipped)$' "$1" || true; }
# "e2e 13, dist 3": the labelled tests of a log, by label.
labels_in() {
  sed -n '/^Label Time Summary:/,/^$/ s/^\([a-z0-9_-]*\) *=.*(\([0-9]*\) tests*)$/\1 \2/p' "$1" |
    paste -sd, - | sed 's/,/, /g'
}
echo "== Suites"
echo "built: 32-bit Windows (MinGW-w64 i686, its tests under Wine), web (Emscripten)"
failed=0 total=0 skipped=0
for suite in "release:native release" "asan:gcc ASan+UBSan" "clang-asan:clang ASan+UBSan, fuzz targets"; do
  log=build/${suite%%:*}-ctest.log
  read -r f t <<<"$(summary "$log" || true)"
  f=${f:-1} t=${t:-1} s=$(skipped_in "$log")
  labels=$(labels_in "$log")
  echo "${suite#*:}: $((t - f - s)) passed, $f failed, $s skipped${labels:+ (labelled $labels)}"
  failed=$((failed + f)) total=$((total + t)) skipped=$((skipped + s))
done
echo "fuzzing, 30 s a target: $(grep -c ': FINDING' build/fuzz.log || true) findings"
echo "$((total - failed - skipped)) passed, $failed failed, $skipped skipped"
[[ $status -eq 0 && $failed -eq 0 ]]
