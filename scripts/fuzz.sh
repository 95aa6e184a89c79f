#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Long fuzzing runs: every libFuzzer target for SECONDS (default 600) at
# once, one process each at low priority, each growing its own corpus in
# build/fuzz-runs/NAME from the seeds in fuzz/corpus/NAME. Findings are
# saved there as crash-*, leak-*, timeout-* or oom-*; logs beside them.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-600}
shift || true

bash scripts/deps.sh build fuzz
CXX=clang++ CC=clang cmake -S . -B build/clang-asan -DCMAKE_BUILD_TYPE=Debug \
  -DPELLUNA_SANITIZE=ON -DPELLUNA_FUZZ=ON -DPELLUNA_BENCH=OFF -DPELLUNA_WERROR=ON >/dev/null
cmake --build build/clang-asan -j"${JOBS:-$(nproc)}" >/dev/null

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for d in fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi
for name in "${targets[@]}"; do
  dir=build/fuzz-runs/$name
  mkdir -p "$dir/corpus"
  (cd "$dir" && nice -n 10 "$OLDPWD/build/clang-asan/fuzz/fuzz_$name" -max_total_time="$SECONDS_EACH" \
    -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 -print_coverage=0 \
    corpus "$OLDPWD/fuzz/corpus/$name" >log.txt 2>&1; echo "exit $?" >>log.txt) &
done
wait
status=0
for name in "${targets[@]}"; do
  log=build/fuzz-runs/$name/log.txt
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)
  if tail -1 "$log" | grep -qx 'exit 0'; then
    echo "$name: ${runs:-?} executions, ${cov:-cov: ?}"
  else
    echo "$name: FINDING, see $log"
    status=1
  fi
done
exit $status
