#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# compare.sh STAND_IN_PROGRAM WINDOWS_EXE OUTDIR: runs the conformance
# program on the stand-in and under Wine and compares the transcripts line
# by line. A marked line ("~ key: value") may differ in its value only.
set -euo pipefail
native=$1 exe=$2 out=$3
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$out"

[[ -f $exe ]] || { echo "FAIL: no $exe" >&2; exit 1; }
"$native" >"$out/stand-in.txt" || { echo "FAIL: the stand-in's run ended with $?" >&2; exit 1; }
# Wine's windows need an X display: a private Xvfb, with no window manager
# to move or decorate them.
rm -f "$out/display"  # a file left by an earlier run would be read before it is emptied
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$out/display" 2>"$out/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 200); do
    [[ -s $out/display ]] && break
    sleep 0.05
done
display=$(head -n 1 "$out/display")
[[ -n $display ]] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
DISPLAY=:$display timeout 120 wine "$exe" | tr -d '\r' >"$out/wine.txt" ||
    { echo "FAIL: the Windows run ended with $?" >&2; exit 1; }
DISPLAY=:$display timeout 20 wineserver -w || true

for t in stand-in wine; do
    [[ $(tail -n 1 "$out/$t.txt") == end ]] || { echo "FAIL: $t transcript is cut short" >&2; exit 1; }
done
keys() { sed -E 's/^(~ [^:]*):.*/\1/' "$1"; }
if ! diff -u <(keys "$out/wine.txt") <(keys "$out/stand-in.txt") >"$out/diff.txt"; then
    cat "$out/diff.txt"
    echo "FAIL: transcripts differ (wine first, stand-in second; kept in $out)" >&2
    exit 1
fi
echo "$(wc -l <"$out/wine.txt") lines alike, $(grep -c '^~ ' "$out/wine.txt" || true) marked"
