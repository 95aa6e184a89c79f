#!/usr/bin/env bash
# End-to-end runs of pelluna.exe under Wine on a private Xvfb + openbox.
#
#   e2e.sh prefix PREFIX
#       Makes the 32-bit Wine prefix the runs share.
#   e2e.sh run HOW EXE PREFIX IMGCMP BMP OUTDIR
#       Starts the program, checks its window and pixels and ends it the HOW
#       way: escape (Escape key; also checks placement, title and a click),
#       altf4 (Alt+F4 left to the default window procedure) or wmclose (the
#       window manager's close, WM_DELETE_WINDOW). Screenshots stay in OUTDIR.
#
# Every wait polls against a deadline. Exit code 0 when all checks pass.
set -uo pipefail

export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

HERE=$(cd "$(dirname "$0")" && pwd)
PIDS=()  # processes this script started, ended in reverse order on exit
FAILED=0

fail() { echo "FAIL: $*" >&2; FAILED=1; }
now_ms() { date +%s%3N; }

cleanup() {
    local i
    [[ -n ${APP:-} ]] && kill "$APP" 2>/dev/null
    # Wine's own helper processes end, and the prefix's wineserver with
    # them, once the program has gone; let them go while X is still up.
    [[ -n ${WINEPREFIX:-} ]] && timeout 20 wineserver -w 2>/dev/null
    for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
        kill "${PIDS[i]}" 2>/dev/null
        wait "${PIDS[i]}" 2>/dev/null
    done
}
trap cleanup EXIT

# Made once per build tree; .pelluna-ready marks a prefix wineboot finished.
make_prefix() {
    export WINEPREFIX=$1
    if [[ -f $WINEPREFIX/.pelluna-ready ]]; then
        echo "Wine prefix reused: $WINEPREFIX"
        return
    fi
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    env -u DISPLAY wineboot -i || { echo "wineboot failed" >&2; exit 1; }
    timeout 60 wineserver -w
    [[ -f $WINEPREFIX/system.reg ]] || { echo "no prefix made in $WINEPREFIX" >&2; exit 1; }
    touch "$WINEPREFIX/.pelluna-ready"
    echo "Wine prefix ready: $WINEPREFIX"
}

# poll DEADLINE_MS CMD...: runs CMD until it succeeds or the deadline passes.
poll() {
    local until=$(($(now_ms) + $1))
    shift
    while ! "$@"; do
        (($(now_ms) > until)) && return 1
        sleep 0.02
    done
}

start_x() {
    local fdfile=$OUTDIR/display
    rm -f "$fdfile"
    exec 3>"$fdfile"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$OUTDIR/xvfb.log" 2>&1 &
    PIDS+=($!)
    exec 3>&-
    poll 10000 test -s "$fdfile" || { echo "Xvfb did not start" >&2; exit 1; }
    DISPLAY=:$(cat "$fdfile")
    export DISPLAY
    openbox --sm-disable --config-file "$HERE/openbox-rc.xml" >"$OUTDIR/openbox.log" 2>&1 &
    PIDS+=($!)
    poll 10000 wm_ready || { echo "openbox did not start" >&2; exit 1; }
}
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# The program's top-level window: the one mapped window of class pelluna.exe.
find_window() {
    WID=$(xdotool search --onlyvisible --class '^pelluna\.exe$' 2>/dev/null | head -1)
    [[ -n $WID ]]
}

shoot() {  # shoot NAME: full-screen screenshot into $OUTDIR/NAME.png, path in SHOT
    SHOT=$OUTDIR/$1.png
    import -window root "$SHOT" 2>/dev/null
}

check_geometry() {
    # getwindowgeometry gives the X window itself; Wine draws the one-pixel
    # border inside it, so this is the Win32 outer rectangle.
    # shellcheck disable=SC2034  # SCREEN and WINDOW come with the others
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$WID")"
    echo "window $WID at $X,$Y size ${WIDTH}x$HEIGHT"
    [[ "$X,$Y ${WIDTH}x$HEIGHT" == "352,272 322x226" ]] ||
        fail "outer rectangle $X,$Y ${WIDTH}x$HEIGHT, expected 352,272 322x226"
    xprop -id "$WID" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "window is not topmost"
    local title
    title=$(xprop -id "$WID" _NET_WM_NAME | sed -n 's/.*= "\(.*\)"$/\1/p')
    [[ $title == "Pelluna特效" ]] || fail "title '$title', expected 'Pelluna特效'"
}

# The client area sits at (353, 273); its outermost ring is never refracted.
ring_ok() { "$IMGCMP" ring "$SHOT" 353 273 "$BMP" 0 0 320 224 >/dev/null; }
check_ring() {
    poll 5000 shot_ring_ok ||
        fail "client ring differs from the picture: $("$IMGCMP" ring "$SHOT" 353 273 "$BMP" 0 0 320 224)"
}
shot_ring_ok() { shoot start && ring_ok; }

# A left click at client (cx, cy) must stir the pixels around it within 0.5 s.
check_click() {
    local cx=240 cy=60
    local sx=$((353 + cx)) sy=$((273 + cy))
    xdotool mousemove --sync "$sx" "$sy"
    shoot before-click
    local before=$SHOT t0
    t0=$(now_ms)
    xdotool click 1
    local n=0 changed=""
    while (($(now_ms) - t0 <= 500)); do
        shoot "after-click-$n"
        local out
        # The drop is a plateau of radius 10: its rim refracts first.
        out=$("$IMGCMP" disc "$before" "$SHOT" "$sx" "$sy" 16)
        echo "  shot $n: $out"
        if (($(awk '{print $2}' <<<"$out") >= 60)); then
            changed="$out after $(($(now_ms) - t0)) ms"
            break
        fi
        n=$((n + 1))
    done
    if [[ -n $changed ]]; then echo "click: $changed"; else fail "no ripple near the click in 0.5 s"; fi
}

end_program() {
    case $HOW in
    escape) timeout 10 xdotool windowactivate --sync "$WID" key Escape ;;
    altf4) timeout 10 xdotool windowactivate --sync "$WID" key alt+F4 ;;
    # openbox-rc.xml binds Super+q to the window manager's Close.
    wmclose) timeout 10 xdotool windowactivate --sync "$WID" key super+q ;;
    esac
}

run() {
    HOW=$1 EXE=$2 IMGCMP=$4 BMP=$5 OUTDIR=$6
    export WINEPREFIX=$3
    mkdir -p "$OUTDIR"
    rm -f "$OUTDIR"/*.png
    start_x
    # The title is GBK; a Chinese locale lets Wine hand it to X as that text.
    LC_ALL=zh_CN.UTF-8 wine "$EXE" >"$OUTDIR/wine.log" 2>&1 &
    APP=$!
    local app=$APP
    poll 30000 find_window || { fail "no Pelluna window appeared"; return; }
    [[ $HOW == escape ]] && check_geometry
    check_ring
    [[ $HOW == escape ]] && check_click
    end_program
    local rc=124
    if poll 10000 gone "$app"; then
        wait "$app"
        rc=$?
        APP=""
    fi
    echo "exit code $rc"
    [[ $rc -eq 0 ]] || fail "pelluna.exe ended with $rc after $HOW"
}
gone() { ! kill -0 "$1" 2>/dev/null; }

case ${1:-} in
prefix) make_prefix "$2" ;;
run)
    shift
    run "$@"
    if ((FAILED)); then
        echo "screenshots kept in $OUTDIR:" >&2
        ls "$OUTDIR"/*.png >&2 2>/dev/null
    fi
    exit $FAILED
    ;;
*)
    echo "usage: e2e.sh prefix PREFIX | run HOW EXE PREFIX IMGCMP BMP OUTDIR" >&2
    exit 2
    ;;
esac
