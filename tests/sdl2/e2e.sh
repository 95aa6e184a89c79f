#!/usr/bin/env bash
# End-to-end runs of the native program: e2e.sh CASE, CASE one of window,
# input, restore, escape, wm-close, alt-f4, no-display. Expects PELLUNA,
# IMAGE_CHECK, PICTURE and ARTIFACTS in the environment.
set -euo pipefail
source "$(dirname "$0")/../e2e/x11_session.sh"

# The program, its window in place.
pelluna_start() {
    app_start "$PELLUNA"
    check_placement
}

case_window() {
    session_start window
    pelluna_start
    check_topmost
    check_title
    # Around the picture's ring the one-pixel border is black.
    check_ring 3000
    "$IMAGE_CHECK" frame "$WORK/screen.png" $CLIENT >/dev/null 2>&1 ||
        fail "border not black: $("$IMAGE_CHECK" frame "$WORK/screen.png" $CLIENT 2>&1)"
}

# click BUTTON X Y, client coordinates. No --sync: it waits for a motion that
# never comes when the pointer is there already, and the server keeps the
# order of one client's requests anyway.
click() { xdotool mousemove $((CX + $2)) $((CY + $3)) click "$1"; }

# The storm changes most pixels of every part of the picture each frame.
storm_seen() {
    shot before
    shot after
    local -a n
    read -r -a n <<<"$(changed before after $CLIENT 4)"
    local min=${n[1]} cell
    for cell in "${n[@]:1}"; do ((cell < min)) && min=$cell; done
    ((n[0] >= CW * CH * 8 / 10 && min >= CW * CH / 32))
}

still() {
    shot before
    shot still
    [[ $(changed before still $CLIENT) == 0 ]]
}

# Pixels near the click at client (80, 60) changed; far away nothing yet.
click_seen() {
    shot clicked
    (($(changed still clicked $((CX + 50)) $((CY + 30)) 60 60) > 0))
}

case_input() {
    session_start input
    pelluna_start
    click 3 160 112
    poll 3000 storm_seen || fail "no storm after the first right click: $(changed before after $CLIENT 4)"
    click 3 160 112  # mover
    click 3 160 112  # off
    poll 30000 still || fail "the water never came to rest after the third right click"

    local t0
    xdotool mousemove $((CX + 80)) $((CY + 60))
    t0=$(now_ms)
    xdotool click 1
    # At once to a person; screenshots of a loaded machine take their time.
    poll 2000 click_seen || fail "no ripple near the left click within 2 s"
    echo "left click seen after $(($(now_ms) - t0)) ms"
    [[ $(changed still clicked $((CX + 220)) $((CY + 140)) 100 84) == 0 ]] ||
        fail "pixels far from the click changed at once"
    poll 30000 still || fail "the water never came to rest after the left click"

    # Fourth right click: rain again, a few drops, nothing like the storm.
    click 3 160 112
    t0=$(now_ms)
    local most=0 n
    cp "$WORK/still.png" "$WORK/rain0.png"
    while (($(now_ms) - t0 < 600)); do
        shot rain1
        n=$(changed rain0 rain1 $CLIENT)
        ((n > most)) && most=$n
        mv "$WORK/rain1.png" "$WORK/rain0.png"
    done
    echo "rain: at most $most pixels changed between screenshots in its first 0.6 s"
    ((most < CW * CH / 10)) || fail "rain changed $most pixels between screenshots"
    poll 5000 rain_falls || fail "no drop fell within 5 s after the fourth right click"
    click 3 160 112
    poll 3000 storm_seen || fail "no storm after the fifth right click"
}

rain_falls() {
    shot rain1
    (($(changed still rain1 $CLIENT) > 0))
}

# Minimised and restored while the water is at rest, so that no new frame
# is drawn: the window shows the same pixels again all the same.
case_restore() {
    session_start restore
    pelluna_start
    click 3 160 112  # storm
    click 3 160 112  # mover
    click 3 160 112  # off
    poll 30000 still || fail "the water never came to rest after the third right click"
    xdotool windowminimize --sync "$WID"
    shot hidden
    (($(changed still hidden $CLIENT) > 0)) || fail "the window stayed on screen when minimised"
    timeout 10 xdotool windowactivate --sync "$WID" 2>/dev/null || true
    poll 3000 restored || fail "restored window differs in $(changed still back $CLIENT) pixels"
    check_placement
}

restored() {
    shot back
    [[ $(changed still back $CLIENT) == 0 ]]
}

# close_by NAME KEYS: the program ends with code 0 after these keys.
close_by() {
    session_start "$1"
    pelluna_start
    app_keys "$2"
    app_exits "$2"
}

# Without any display the program says so in one line and fails; any
# argument but --help and --version starts the window the same way.
case_no_display() {
    WORK=$ARTIFACTS/no-display
    rm -rf "$WORK"
    mkdir -p "$WORK"
    # A Wayland client joins XDG_RUNTIME_DIR and the socket's name into a
    # socket address of at most 108 bytes: keep the directory's path short,
    # whatever the build directory's.
    RUNTIME_DIR=$(mktemp -d /tmp/pelluna-rt-XXXXXX)
    trap 'rm -rf "$RUNTIME_DIR"; session_end' EXIT
    local how rc
    for how in no-runtime-dir empty-runtime-dir other-argument; do
        local -a env_args=(-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR)
        local -a args=()
        [[ $how == empty-runtime-dir ]] && env_args+=("XDG_RUNTIME_DIR=$RUNTIME_DIR")
        [[ $how == other-argument ]] && args=(--versions)
        rc=0
        env "${env_args[@]}" timeout 10 "$PELLUNA" "${args[@]}" >"$WORK/stdout.txt" \
            2>"$WORK/stderr.txt" || rc=$?
        [[ $rc -ne 0 && $rc -ne 124 ]] || fail "$how: exit code $rc"
        [[ $(wc -l <"$WORK/stderr.txt") -eq 1 && -s $WORK/stderr.txt ]] ||
            fail "$how: standard error is not one line: $(cat "$WORK/stderr.txt")"
        echo "$how: exit code $rc, '$(cat "$WORK/stderr.txt")'"
    done
}

case ${1:-} in
window) case_window ;;
input) case_input ;;
restore) case_restore ;;
escape) close_by escape Escape ;;
wm-close) close_by wm-close ctrl+alt+q ;;  # the window manager's Close
alt-f4) close_by alt-f4 alt+F4 ;;
no-display) case_no_display ;;
*) fail "unknown case '${1:-}'" ;;
esac
