# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The X session of the end-to-end runs, sourced by scripts under
# `set -euo pipefail`: a private Xvfb (found through -displayfd) with openbox,
# the program and its window, screenshots and pixel checks, polling with
# deadlines. Expects ARTIFACTS in the environment, and IMAGE_CHECK and
# PICTURE for the pixel checks. A run's files stay in $ARTIFACTS/NAME until
# the next run of that name.

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WINDOW_MS=${WINDOW_MS:-10000}  # how long the program may take to show its window
EXIT_MS=${EXIT_MS:-5000}       # how long it may take to end when told to
XVFB_PID=
WM_PID=
APP_PID=
WID=

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

now_ms() { date +%s%3N; }

# poll MS CMD...: runs CMD until it succeeds; fails once MS milliseconds passed.
poll() {
    local end=$(($(now_ms) + $1))
    shift
    until "$@"; do
        (($(now_ms) < end)) || return 1
        sleep 0.02
    done
}

# running PID: the child has not ended (an ended child stays a zombie until
# waited for, and kill -0 still finds it).
running() {
    local state=Z
    [[ -r /proc/$1/stat ]] && read -r _ _ state _ <"/proc/$1/stat"
    [[ $state != Z ]]
}

stop() {
    [[ -n $1 ]] || return 0
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# Runs once the program has gone, while X is still up; a script may redefine it.
on_app_end() { :; }

# On exit: ends what the session started, newest first.
session_end() {
    local rc=$?
    stop "$APP_PID"
    on_app_end
    stop "$WM_PID"
    stop "$XVFB_PID"
    [[ $rc -eq 0 ]] || echo "kept for inspection: $WORK" >&2
    return $rc
}

# session_start NAME: X and openbox for the run NAME, its files in $WORK.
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
    openbox --config-file "$E2E_DIR/openbox-rc.xml" --sm-disable >"$WORK/openbox.log" 2>&1 &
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
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$WORK/display" \
        2>"$WORK/xvfb.log" &
    XVFB_PID=$!
    if poll 10000 display_known; then
        export DISPLAY=":$(head -n1 "$WORK/display")"
        poll 5000 x_answers && running "$XVFB_PID" && return 0
    fi
    stop "$XVFB_PID"
    XVFB_PID=
    return 1
}

display_known() { [[ $(wc -l <"$WORK/display") -ge 1 ]]; }
x_answers() { running "$XVFB_PID" && xprop -root >/dev/null 2>&1; }
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# app_start CMD...: starts the program and waits for its window (WID).
app_start() {
    "$@" >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" &
    APP_PID=$!
    poll "$WINDOW_MS" app_window || fail "no Pelluna window appeared"
}

app_window() {
    WID=$(xdotool search --onlyvisible --name '^Pelluna' 2>/dev/null | head -n1)
    [[ -n $WID ]]
}

# app_keys KEYS: types KEYS into the program's window.
app_keys() {
    timeout 10 xdotool windowactivate --sync "$WID" key "$1" || fail "could not type $1"
}

# app_exits WHY: the program ends, with exit code 0, after WHY.
app_exits() {
    poll "$EXIT_MS" app_gone || fail "the program did not end after $1"
    local rc=0
    wait "$APP_PID" || rc=$?
    APP_PID=
    echo "exit code $rc after $1"
    [[ $rc -eq 0 ]] || fail "exit code $rc after $1"
}

app_gone() { ! running "$APP_PID"; }

# The program's window on the 1024 x 768 screen: the client area, which
# shows the picture, inside a one-pixel border.
CX=353
CY=273
CW=320
CH=224
CLIENT="$CX $CY $CW $CH"

check_placement() {
    poll 5000 geometry_is "352 272 322 226" ||
        fail "outer rectangle is '$(geometry)', expected '352 272 322 226'"
}

# "x y width height" of the window's outer rectangle.
geometry() {
    xwininfo -id "$WID" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}'
}
geometry_is() { [[ $(geometry) == "$1" ]]; }

check_topmost() {
    xprop -id "$WID" _NET_WM_STATE | grep -q '_NET_WM_STATE_ABOVE' ||
        fail "not kept above: $(xprop -id "$WID" _NET_WM_STATE)"
}

# The title's UTF-8 bytes, whatever the locale.
check_title() {
    local want got
    want=$(printf 'Pelluna\xe7\x89\xb9\xe6\x95\x88' | od -An -tx1 | tr -s ' \n' ' ')
    got=$(xprop -id "$WID" -notype -f _NET_WM_NAME 8x '=$0+\n' _NET_WM_NAME |
        sed 's/^_NET_WM_NAME=//; s/0x//g; s/,//g' | tr -s ' \n' ' ')
    [[ " ${got# }" == " ${want# }" ]] || fail "_NET_WM_NAME bytes '$got', expected '$want'"
}

# check_ring MS: within MS milliseconds the client area's outermost ring,
# which is never refracted, shows the picture's exactly (in $WORK/screen.png).
check_ring() {
    poll "$1" ring_shown ||
        fail "picture ring differs: $("$IMAGE_CHECK" ring "$WORK/screen.png" $CX $CY "$PICTURE" 2>&1)"
}

ring_shown() {
    shot screen
    "$IMAGE_CHECK" ring "$WORK/screen.png" $CX $CY "$PICTURE" >/dev/null 2>&1
}

# shot NAME: a screenshot of the whole screen as $WORK/NAME.png.
shot() { import -window root "$WORK/$1.png"; }

# differ ARGS...: the numbers of an image check that compares two images:
# differing pixels, then per grid cell if asked. Fails on bad use.
differ() {
    local out
    out=$("$IMAGE_CHECK" "$@") || [[ $? -eq 1 ]] || return 1
    sed 's/^.*: \([0-9]*\) of .* differ\(, by cell:\)\{0,1\}/\1/' <<<"$out"
}

# changed A B X Y W H [N]: differ over a screen box of screenshots A and B.
changed() { differ diff "$WORK/$1.png" "$WORK/$2.png" "${@:3}"; }
