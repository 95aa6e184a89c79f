#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak memory of whole renders of a big picture, each output beside PNG in
# one run: memory.sh [SIDE] (5792 by default), storm for 8 ticks on 4
# threads. Reports peak resident memory and wall time from /usr/bin/time,
# and each output's memory over PNG's, which is the engine's own. Goal: an
# animation costs the engine's memory plus one encode of a frame. With
# BEFORE set to another pelluna-render, its runs interleave with these.
# Needs PELLUNA_RENDER in the environment.
set -euo pipefail
SIDE=${1:-5792}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
convert -size "${SIDE}x${SIDE}" gradient:'#204080-#f0c020' -fill white \
  -draw "circle $((SIDE / 2)),$((SIDE / 2)) $((SIDE / 2)),$((SIDE / 6))" "$WORK/picture.png"

# measure PROGRAM EXT: "KB SECONDS" of one render.
measure() {
  /usr/bin/time -f '%M %e' -o "$WORK/time.txt" "$1" --picture "$WORK/picture.png" \
    --mode storm --ticks 8 --threads 4 --out "$WORK/out.$2"
  cat "$WORK/time.txt"
}

programs=("$PELLUNA_RENDER")
[[ -n ${BEFORE:-} ]] && programs=("$BEFORE" "$PELLUNA_RENDER")
printf '%-8s %-6s %10s %8s %8s\n' program output "peak MB" seconds "x PNG"
for program in "${programs[@]}"; do
  label=after
  [[ $program == "${BEFORE:-}" ]] && label=before
  read -r png_kb png_s <<<"$(measure "$program" png)"
  printf '%-8s %-6s %10d %8s %8s\n' "$label" png $((png_kb / 1024)) "$png_s" 1.00
  for ext in webp gif; do
    read -r kb s <<<"$(measure "$program" "$ext")"
    printf '%-8s %-6s %10d %8s %8.2f\n' "$label" "$ext" $((kb / 1024)) "$s" \
      "$(awk -v a="$kb" -v b="$png_kb" 'BEGIN { print a / b }')"
  done
done
