#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What openh264's own settings win over ours at the same size, and the
# H.264 quality sweep. Run by hand (never by the tests):
#   bench/video/measure_h264.sh RENDER_EXE H264_SETTINGS_EXE [WORK_DIR]
# On the embedded picture (320 x 224) and a 1280 x 720 photo-like one,
# TICKS ticks (default 300: two clicks, rain) to the exact frames of
# --out DIR/, then:
#  - the settings table: each of openh264's settings changed alone
#    (h264_settings), its quantiser swept around ours (QPS, default 25-35
#    in twos: ours is 31, 19 for intra frames) and its PSNR
#    interpolated (in log bytes) at the size of our own file; the two rate
#    controls aimed at our bit rate instead;
#  - the quality sweep: pelluna-render's .mp4 at every --quality in
#    QUALITIES (default 0 10 ... 100, and 82-84): bytes and PSNR.
# SETTINGS, QPS and PICTURES (embedded, photo) shorten it; "ours" must
# come first. PSNR: the mean over frames of the PSNR of all RGB bytes, decoded by
# ffmpeg (BT.709, limited range) against the exact frames.
set -euo pipefail
render=$(realpath "$1")
settings=$(realpath "$2")
work=${3:-$(mktemp -d "${TMPDIR:-/tmp}/pelluna-h264-XXXXXX")}
mkdir -p "$work"
cd "$work"
ticks=${TICKS:-300}
qualities=${QUALITIES:-0 10 20 30 40 50 60 70 80 82 83 84 90 100}
qps=${QPS:-25 27 29 31 33 35}
settings_list=${SETTINGS:-ours own-intra refs4 medium low aq background}
pictures=${PICTURES:-embedded photo}

[[ -f photo.ppm ]] || convert -seed 7 -size 1280x720 plasma:fractal -blur 0x0.7 PPM:photo.ppm

psnr() {  # VIDEO FRAMES_DIR [INPUT_OPTIONS]
  ffmpeg -v error ${3:-} -i "$1" -framerate 100/3 -i "$2/frame-%05d.png" -lavfi \
    "[0:v]scale=in_color_matrix=bt709:in_range=tv:out_range=pc:flags=bicubic+accurate_rnd+full_chroma_int,format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr=stats_file=$work/psnr.log" \
    -f null - &&
    awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^psnr_avg:/) { split($i, a, ":");
           v = a[2] == "inf" ? 99 : a[2]; s += v; n++ } } END { printf "%.3f", s / n }' "$work/psnr.log"
}
bytes() { stat -c %s "$1"; }
# The PSNR at BYTES on the curve of POINTS ("bytes psnr" lines, sorted by
# size either way), linear in log bytes between the two that bracket it.
at_size() {
  printf "$1" | awk -v t="$2" '{ b[NR] = log($1); p[NR] = $2 }
    END { for (i = 1; i < NR; i++) if ((b[i] - log(t)) * (b[i + 1] - log(t)) <= 0) {
            printf "%.3f", p[i] + (p[i + 1] - p[i]) * (log(t) - b[i]) / (b[i + 1] - b[i]); exit }
          printf "nan" }'
}

for picture in $pictures; do
  if [[ $picture == embedded ]]; then args="--click 0:160,112 --click 30:60,50"; w=320; h=224
  else args="--picture $work/photo.ppm --click 0:640,360 --click 30:240,200"; w=1280; h=720; fi
  dir=$picture-$ticks
  [[ -d $dir/frames ]] || "$render" --ticks "$ticks" $args --out "$dir/frames/" >/dev/null
  ffmpeg -v error -y -framerate 100/3 -i "$dir/frames/frame-%05d.png" -f rawvideo -pix_fmt bgr24 \
    "$dir/frames.bgr"
  "$render" --ticks "$ticks" $args --out "$dir/ours.mp4" >/dev/null
  ours=$(bytes "$dir/ours.mp4")
  kbps=$(( ours * 8 / ((ticks + 1) * 30) ))
  echo "### $w x $h, $ticks ticks: ours $ours bytes, $(psnr "$dir/ours.mp4" "$dir/frames") dB"
  echo
  echo "| Setting | Bytes at quantiser ${qps// / \/ } | PSNR dB at our size | Against ours |"
  echo "| --- | --- | --- | --- |"
  base=""
  for setting in $settings_list; do
    points=""
    sizes=""
    for qp in $qps; do
      "$settings" "$w" "$h" "$qp" "$setting" < "$dir/frames.bgr" > "$dir/$setting-$qp.h264"
      b=$(bytes "$dir/$setting-$qp.h264")
      points+="$b $(psnr "$dir/$setting-$qp.h264" "$dir/frames" "-f h264 -framerate 100/3")\n"
      sizes+="${sizes:+ / }$b"
    done
    at=$(at_size "$points" "$ours")
    [[ $setting == ours ]] && base=$at && ours_points=$points
    echo "| $setting | $sizes | $at | $(awk -v a="$at" -v b="$base" 'BEGIN { printf "%+.3f", a - b }') |"
  done
  for setting in quality-rc bitrate-rc; do
    "$settings" "$w" "$h" 31 "$setting" "$kbps" < "$dir/frames.bgr" > "$dir/$setting.h264"
    b=$(bytes "$dir/$setting.h264")
    db=$(psnr "$dir/$setting.h264" "$dir/frames" "-f h264 -framerate 100/3")
    # Ours at the rate control's size, interpolated the same way.
    mine=$(at_size "$ours_points" "$b")
    echo "| $setting at $kbps kbit/s | $b | $db (ours there: $mine) | $(awk -v a="$db" -v b="$mine" 'BEGIN { printf "%+.3f", a - b }') |"
  done
  echo
  echo "| --quality | Bytes | PSNR dB |"
  echo "| --- | --- | --- |"
  for q in $qualities; do
    "$render" --ticks "$ticks" $args --quality "$q" --out "$dir/q$q.mp4" >/dev/null
    echo "| $q | $(bytes "$dir/q$q.mp4") | $(psnr "$dir/q$q.mp4" "$dir/frames") |"
  done
  echo
done
