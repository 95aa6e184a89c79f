#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The soak run: pelluna-render (best built with the sanitizers) for a
# million ticks of storm and, at the same time, of the moving source, on the
# 320 x 224 embedded picture, with each process's resident memory sampled.
# Fails if either run fails or its memory grows after the warm-up.
#   soak.sh RENDER_EXE        (skipped, exit 77, unless PELLUNA_SOAK=1)
# PELLUNA_SOAK_TICKS changes the length; PELLUNA_SOAK_GROWTH_KB the margin.
set -uo pipefail
render=$1
if [[ ${PELLUNA_SOAK:-0} != 1 ]]; then
  echo "soak run skipped: set PELLUNA_SOAK=1 to run it"
  exit 77
fi
ticks=${PELLUNA_SOAK_TICKS:-1000000}
margin=${PELLUNA_SOAK_GROWTH_KB:-4096}
dir=$(mktemp -d "${TMPDIR:-/tmp}/pelluna-soak-XXXXXX")
trap 'rm -rf "$dir"' EXIT
# A small quarantine, so freed memory is reused and growth means a leak.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=4}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

. "$(dirname "$0")/sampler.sh"

# The app starts in rain: one right click gives storm, two the mover.
"$render" --ticks "$ticks" --right-click 0 --out "$dir/storm.png" &
storm=$! storm_start=$(started $!)
"$render" --ticks "$ticks" --right-click 0 --right-click 0 --out "$dir/mover.png" &
mover=$! mover_start=$(started $!)
start=$SECONDS
echo "seconds  storm_rss_kb  mover_rss_kb"
: >"$dir/samples"
sleep 1
while :; do
  s=$(sample_kb "$storm" "$storm_start") m=$(sample_kb "$mover" "$mover_start")
  [[ -n $s || -n $m ]] || break
  line="$((SECONDS - start)) ${s:--} ${m:--}"
  echo "$line" | tee -a "$dir/samples"
  sleep 5
done
wait "$storm"; storm_status=$?
wait "$mover"; mover_status=$?
echo "storm exit $storm_status, mover exit $mover_status, $((SECONDS - start)) s for $ticks ticks"

# Growth: the largest sample against the first one after a tenth of the run.
status=0
for col in 2 3; do
  name=$([[ $col == 2 ]] && echo storm || echo mover)
  read -r base peak <<<"$(awk -v c="$col" '$c != "-" { v[n++] = $c }
    END { b = v[int(n / 10)]; p = 0; for (i = int(n / 10); i < n; ++i) if (v[i] > p) p = v[i];
          print b + 0, p + 0 }' "$dir/samples")"
  echo "$name: resident after warm-up $base kB, peak $peak kB"
  if (( peak - base > margin )); then
    echo "$name: resident memory grew by $((peak - base)) kB (more than $margin)"
    status=1
  fi
done
[[ $storm_status -eq 0 && $mover_status -eq 0 && $status -eq 0 ]]
