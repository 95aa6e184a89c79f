# Helpers for the end-to-end runs, sourced by e2e.sh: a private Xvfb (found
# through -displayfd) with openbox, the program, screenshots, and polling with
# deadlines. Expects PELLUNA, SCREEN_CHECK and ARTIFACTS in the environment.

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
XVFB_PID=
WM_PID=
APP_PID=
WID=

# On success the run's files go; on failure they stay for a look.
session_end() {
    local rc=$?
    for pid in "$APP_PID" "$WM_PID" "$XVFB_PID"; do
        [[ -n $pid ]] || continue
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [[ $rc -eq 0 ]]; then
        rm -rf "$WORK"
    else
        echo "kept for inspection: $WORK" >&2
    fi
    return $rc
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# poll MS CMD...: runs CMD until it succeeds; fails once MS milliseconds passed.
poll() {
    local end=$(($(now_ms) + $1))
    shift
    until "$@"; do
        (($(now_ms) < end)) || return 1
        sleep 0.02
    done
}

session_start() {
    WORK=$ARTIFACTS/$1
    rm -rf "$WORK"
    mkdir -p "$WORK"
    trap session_end EXIT
    local attempt
    for attempt in 1 2 3 4 5; do
        x_start && break
        [[ $attempt -lt 5 ]] || fail "Xvfb did not start (see $WORK/xvfb.log)"
    done
    unset WAYLAND_DISPLAY SDL_VIDEODRIVER
    openbox --config-file "$HERE/openbox-rc.xml" --sm-disable >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
    poll 10000 wm_running || fail "openbox did not start"
    # A grey desktop, so that the window's black border stands out in
    # screenshots (display reports failure even when it has set it).
    display -window root -size 8x8 xc:'#808080' 2>/dev/null || true
}

# One try at a private X server. This Xvfb keeps no lock files, so two
# starting at once may pick the same display number; the loser exits, and
# is only taken for started once it answers and is still alive.
x_start() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
    XVFB_PID=$!
    if poll 10000 display_known; then
        export DISPLAY=":$(head -n1 "$WORK/display")"
        poll 5000 x_answers && running "$XVFB_PID" && return 0
    fi
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
    return 1
}

x_answers() { running "$XVFB_PID" && xprop -root >/dev/null 2>&1; }

display_known() { [[ $(wc -l <"$WORK/display") -ge 1 ]]; }
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# app_start [WRAPPER...]: starts the program (under WRAPPER, if given) and
# waits for its window to be mapped in its place.
app_start() {
    "$@" "$PELLUNA" >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" &
    APP_PID=$!
    poll 10000 app_window || fail "no window appeared"
    poll 5000 geometry_is "352 272 322 226" ||
        fail "outer rectangle is '$(geometry)', expected '352 272 322 226'"
}

app_window() {
    WID=$(xdotool search --onlyvisible --name '^Pelluna' 2>/dev/null | head -n1)
    [[ -n $WID ]]
}

# "x y width height" of the window's outer rectangle.
geometry() {
    xwininfo -id "$WID" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}'
}
geometry_is() { [[ $(geometry) == "$1" ]]; }

# running PID: the child has not ended (an ended child stays a zombie until
# waited for, and kill -0 still finds it).
running() {
    local state=Z
    [[ -r /proc/$1/stat ]] && read -r _ _ state _ <"/proc/$1/stat"
    [[ $state != Z ]]
}

app_gone() { ! running "$APP_PID"; }

# Waits for the program to end; its exit code goes to APP_RC.
app_wait_exit() {
    poll 5000 app_gone || fail "pelluna did not exit"
    APP_RC=0
    wait "$APP_PID" || APP_RC=$?
    APP_PID=
}

# shot NAME: a screenshot of the whole screen as $WORK/NAME.png.
shot() { import -window root "$WORK/$1.png"; }

# changed A B X Y W H [N]: differing pixels of two screenshots in a screen
# rectangle, then (with N) the counts of an N x N grid of cells.
changed() {
    local a=$1 b=$2
    shift 2
    "$SCREEN_CHECK" diff "$WORK/$a.png" "$WORK/$b.png" "$@"
}
