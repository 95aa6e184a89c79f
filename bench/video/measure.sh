#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The video outputs measured against the exact frames and against ffmpeg's
# encoders (for comparison only: ffmpeg is never part of the program). Run
# by hand, on a quiet machine if the times matter:
#   bench/video/measure.sh RENDER_EXE [WORK_DIR]
# For each picture (the embedded 320 x 224 one and a 1280 x 720 photo-like
# picture made here) and each length (60 and 600 ticks, two clicks, rain):
#  - the exact frames of --out DIR/ are the reference;
#  - every video format the program offers, at its default quality: size,
#    mean PSNR of the decoded frames, size against the GIF's;
#  - ffmpeg's encoder with the same library (libvpx-vp9, libaom-av1,
#    libsvtav1, and libx264 beside openh264) on the same frames, its -crf
#    searched for the same size (within 5 %), PSNR at that size;
#  - encoding seconds per 100 frames on 1 and 4 threads (the run with the
#    video minus the same run writing only its last frame).
# Prints tables in Markdown. MEASURE_TICKS="60" and MEASURE_PICTURES="embedded"
# shorten it; MEASURE_SPEED=0 leaves the times out, MEASURE_QUALITY=0 the
# quality table.
set -euo pipefail
render=$(realpath "$1")
work=${2:-$(mktemp -d "${TMPDIR:-/tmp}/pelluna-video-XXXXXX")}
mkdir -p "$work"
cd "$work"
ticks_list=${MEASURE_TICKS:-60 600}
pictures=${MEASURE_PICTURES:-embedded photo}
help=$("$render" --help)

# A seeded plasma fractal: detail at every scale, like a photograph.
[[ -f photo.ppm ]] || convert -seed 7 -size 1280x720 plasma:fractal -blur 0x0.7 PPM:photo.ppm

picture_args() { [[ $1 == embedded ]] && echo "" || echo "--picture $work/photo.ppm"; }
click_args() {
  if [[ $1 == embedded ]]; then echo "--click 0:160,112 --click 30:60,50"
  else echo "--click 0:640,360 --click 30:240,200"; fi
}

# Mean over the frames of the PSNR of all RGB bytes: the video decoded by
# ffmpeg (BT.709 limited range, named so, whatever the file says) against
# the exact frames in DIR.
psnr() {
  local video=$1 frames=$2
  ffmpeg -v error -i "$video" -framerate 100/3 -i "$frames/frame-%05d.png" -lavfi \
    "[0:v]scale=in_color_matrix=bt709:in_range=tv:out_range=pc:flags=bicubic+accurate_rnd+full_chroma_int,format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr=stats_file=$work/psnr.log" \
    -f null - &&
    awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^psnr_avg:/) { split($i, a, ":");
           v = a[2] == "inf" ? 99 : a[2]; s += v; n++ } } END { printf "%.2f", s / n }' "$work/psnr.log"
}

# The video formats this build offers: name, codec option.
offered() {
  [[ $help == *NAME.webm* ]] && echo "vp9.webm"
  if [[ $help == *NAME.mp4* ]]; then echo "h264.mp4"; fi
  if [[ $help == *av1* ]]; then
    [[ $help == *NAME.mp4* ]] && echo "av1.mp4"
    [[ $help == *NAME.webm* ]] && echo "av1.webm"
  fi
  return 0
}
codec_args() {
  [[ $help == *--codec* ]] || return 0
  echo "--codec ${1%%.*}"
}

# ffmpeg's encode of DIR's frames with LIB at -crf CRF into FILE.
ff_encode() {
  local lib=$1 crf=$2 frames=$3 file=$4
  local -a extra=()
  case $lib in
  libvpx-vp9) extra=(-b:v 0 -row-mt 1 -threads 4) ;;
  libaom-av1) extra=(-b:v 0 -cpu-used "${AOM_CPU_USED:-6}" -row-mt 1 -threads 4) ;;
  libsvtav1) extra=(-preset "${SVT_PRESET:-8}") ;;
  libx264) extra=(-preset "${X264_PRESET:-medium}") ;;
  esac
  ffmpeg -v error -y -framerate 100/3 -i "$frames/frame-%05d.png" \
    -vf "scale=out_color_matrix=bt709:out_range=tv:flags=accurate_rnd+full_chroma_int,format=yuv420p" \
    -c:v "$lib" -crf "$crf" "${extra[@]}" -colorspace bt709 -color_primaries bt709 \
    -color_trc bt709 -color_range tv "$file"
}

# The PSNR of LIB at TARGET bytes: the -crf whose file is within 5 % of it,
# else interpolated (in log size) between the two that bracket it. Prints
# "crf bytes dB".
ff_at_size() {
  local lib=$1 target=$2 frames=$3 ext=$4 lo hi crf size db
  lo=0 hi=63
  [[ $lib == libx264 ]] && hi=51
  local best="" below="" above=""
  for _ in 1 2 3 4 5 6 7; do
    crf=$(((lo + hi) / 2))
    ff_encode "$lib" "$crf" "$frames" "ff$ext"
    size=$(stat -c %s "ff$ext")
    db=$(psnr "ff$ext" "$frames")
    if awk -v s="$size" -v t="$target" 'BEGIN { exit !(s >= 0.95 * t && s <= 1.05 * t) }'; then
      best="$crf $size $db"
      break
    fi
    if ((size > target)); then lo=$crf above="$crf $size $db"; else hi=$crf below="$crf $size $db"; fi
    ((hi - lo > 1)) || break
  done
  if [[ -n $best ]]; then echo "$best"; return; fi
  [[ -n $below && -n $above ]] || { echo "- - -"; return; }
  awk -v t="$target" -v a="$above" -v b="$below" 'BEGIN { split(a, x, " "); split(b, y, " ");
    f = (log(t) - log(y[2])) / (log(x[2]) - log(y[2]));
    printf "%s..%s ~%d %.2f\n", x[1], y[1], t, y[3] + f * (x[3] - y[3]) }'
}

ffmpeg_lib() {
  case $1 in
  vp9.webm) echo libvpx-vp9 ;;
  h264.mp4) echo libx264 ;;
  av1.*) echo "libaom-av1 libsvtav1" ;;
  esac
}

seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -1; }

[[ ${MEASURE_QUALITY:-1} == 1 ]] || pictures_q=""
echo "## Quality and size ($(date -u +%F), $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1))"
echo
echo "| picture | ticks | format | bytes | of GIF | PSNR dB | ffmpeg | crf | bytes | PSNR dB | ours - ffmpeg |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
for pic in ${pictures_q-$pictures}; do
  for ticks in $ticks_list; do
    d=$work/$pic-$ticks
    mkdir -p "$d"
    base=(--ticks "$ticks" $(picture_args "$pic") $(click_args "$pic"))
    "$render" "${base[@]}" --out "$d/frames/" >/dev/null
    "$render" "${base[@]}" --out "$d/a.gif" >/dev/null
    gif=$(stat -c %s "$d/a.gif")
    for kind in $(offered); do
      "$render" "${base[@]}" $(codec_args "$kind") --out "$d/$kind" >/dev/null
      size=$(stat -c %s "$d/$kind")
      db=$(psnr "$d/$kind" "$d/frames")
      share=$(awk -v s="$size" -v g="$gif" 'BEGIN { printf "%.3f", s / g }')
      for lib in $(ffmpeg_lib "$kind"); do
        read -r crf fsize fdb <<<"$(ff_at_size "$lib" "$size" "$d/frames" ".${kind#*.}")"
        delta=$(awk -v a="$db" -v b="$fdb" 'BEGIN { if (b == "-") print "-"; else printf "%+.2f", a - b }')
        echo "| $pic | $ticks | $kind | $size | $share | $db | $lib | $crf | $fsize | $fdb | $delta |"
      done
    done
  done
done

[[ ${MEASURE_SPEED:-1} == 1 ]] || exit 0
echo
echo "## Encoding seconds per 100 frames (video run minus the same run to PNG)"
echo
echo "| picture | format | threads | s / 100 frames |"
echo "|---|---|---|---|"
speed_ticks=${MEASURE_SPEED_TICKS:-199}
for pic in $pictures; do
  base=(--ticks "$speed_ticks" $(picture_args "$pic") $(click_args "$pic"))
  for threads in 1 4; do
    for kind in $(offered); do
      # Interleaved: the plain run beside each video run, the better of two.
      best=""
      for _ in 1 2; do
        plain=$(seconds "$render" "${base[@]}" --threads "$threads" --out "$work/plain.png")
        video=$(seconds "$render" "${base[@]}" --threads "$threads" $(codec_args "$kind") --out "$work/speed.${kind#*.}")
        t=$(awk -v v="$video" -v p="$plain" -v n="$((speed_ticks + 1))" 'BEGIN { printf "%.2f", (v - p) * 100 / n }')
        [[ -z $best ]] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }' || continue
        best=$t
      done
      echo "| $pic | $kind | $threads | $best |"
    done
  done
done
