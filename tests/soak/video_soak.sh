#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The video soak run: pelluna-render writing 10,000 ticks of storm to each
# video format it offers, side by side, with each process's resident memory
# sampled. Fails if a run fails, its video lacks frames, or its memory grows
# after the warm-up: frames are encoded as they come, so memory is bounded
# by the encoder's look-ahead whatever the length.
#   video_soak.sh RENDER_EXE    (skipped, exit 77, unless PELLUNA_SOAK=1)
# PELLUNA_SOAK_VIDEO_TICKS changes the length; PELLUNA_SOAK_GROWTH_KB the margin.
set -uo pipefail
render=$1
if [[ ${PELLUNA_SOAK:-0} != 1 ]]; then
  echo "video soak run skipped: set PELLUNA_SOAK=1 to run it"
  exit 77
fi
ticks=${PELLUNA_SOAK_VIDEO_TICKS:-10000}
margin=${PELLUNA_SOAK_GROWTH_KB:-4096}
dir=$(mktemp -d "${TMPDIR:-/tmp}/pelluna-video-soak-XXXXXX")
trap 'rm -rf "$dir"' EXIT

. "$(dirname "$0")/sampler.sh"

help=$("$render" --help)
names=() pids=() starts=()
for kind in vp9.webm h264.mp4 av1.mp4 av1.webm; do
  codec=${kind%%.*} ext=.${kind#*.}
  [[ $help == *"NAME$ext"* ]] || continue
  args=()
  if [[ $help == *--codec* ]]; then
    [[ $help == *"$codec"* ]] || continue
    args=(--codec "$codec")
  elif [[ $codec != vp9 ]]; then
    continue
  fi
  "$render" --ticks "$ticks" --right-click 0 "${args[@]}" --threads 2 --out "$dir/$kind" &
  names+=("$kind") pids+=($!) starts+=("$(started $!)")
done
(( ${#pids[@]} > 0 )) || { echo "no video format offered"; exit 1; }

start=$SECONDS
echo "seconds ${names[*]} (resident kB)"
: >"$dir/samples"
sleep 1
while :; do
  line="$((SECONDS - start))" alive=0
  for i in "${!pids[@]}"; do
    r=$(sample_kb "${pids[$i]}" "${starts[$i]}")
    [[ -n $r ]] && alive=1
    line+=" ${r:--}"
  done
  (( alive )) || break
  echo "$line" | tee -a "$dir/samples"
  sleep 2
done

status=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || { echo "${names[$i]}: exit $?"; status=1; }
  frames=$(ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of csv=p=0 \
    "$dir/${names[$i]}" 2>/dev/null)
  echo "${names[$i]}: $frames frames of $((ticks + 1)), $(stat -c %s "$dir/${names[$i]}" 2>/dev/null) bytes"
  [[ $frames == "$((ticks + 1))" ]] || status=1
  col=$((i + 2))
  read -r base peak <<<"$(awk -v c="$col" '$c != "-" { v[n++] = $c }
    END { b = v[int(n / 10)]; p = 0; for (i = int(n / 10); i < n; ++i) if (v[i] > p) p = v[i];
          print b + 0, p + 0 }' "$dir/samples")"
  echo "${names[$i]}: resident after warm-up $base kB, peak $peak kB"
  if (( peak - base > margin )); then
    echo "${names[$i]}: resident memory grew by $((peak - base)) kB (more than $margin)"
    status=1
  fi
done
exit $status
