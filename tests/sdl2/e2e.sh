#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End-to-end runs of the native program: e2e.sh CASE, CASE one of window,
# input, restore, escape, wm-close, alt-f4, picture, no-display. Expects PELLUNA,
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

# Two shots taken back to back can fall within one 30 ms tick, or within a
# stall of a loaded machine, and show moving water as still: the water is
# at rest only when three shots over half a second agree.
still() {
    shot before
    sleep 0.25
    shot settle
    [[ $(changed before settle $CLIENT) == 0 ]] || return 1
    sleep 0.25
    shot still
    [[ $(changed settle still $CLIENT) == 0 ]]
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
    local n t judged=0
    cp "$WORK/still.png" "$WORK/rain0.png"
    while (($(now_ms) - t0 < 600)); do
        shot rain1
        t=$(($(now_ms) - t0))
        n=$(changed rain0 rain1 $CLIENT)
        mv "$WORK/rain1.png" "$WORK/rain0.png"
        # A slow screenshot lets more drops fall and their rings grow.
        ((t <= 2500)) || { echo "rain: a screenshot ended only $t ms in; not judged"; continue; }
        echo "rain: $n pixels changed by $t ms"
        ((n < $(rain_bound "$t"))) ||
            fail "rain changed $n pixels by $t ms, more than $(rain_bound "$t")"
        judged=$((judged + 1))
    done
    ((judged > 0)) || fail "no screenshot came within 2.5 s of the rain's start"
    poll 5000 rain_falls || fail "no drop fell within 5 s after the fourth right click"
    click 3 160 112
    poll 3000 storm_seen || fail "no storm after the fifth right click"
}

# rain_bound MS: most pixels the rain may change between two screenshots,
# the later ending MS after it started. The drops that fell by then and the
# area their rings cover grow about as MS squared (measured in this run: some
# 1500 pixels by 0.6 s, 5500 by 1.1 s, 22000 by 2 s), so a slow screenshot
# sees more: a tenth of the picture, or 1.5 MS squared tenths (MS in
# seconds) when that is more, at most three quarters: the storm changes four
# fifths in every frame.
rain_bound() {
    local bound=$((CW * CH * 15 * $1 * $1 / 100000000))
    ((bound > CW * CH / 10)) || bound=$((CW * CH / 10))
    ((bound < CW * CH * 3 / 4)) || bound=$((CW * CH * 3 / 4))
    echo "$bound"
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

# pelluna PICTURE: a picture that fits is shown as it is, centred; one
# larger than the screen is scaled down to fit, keeping its aspect.
case_picture() {
    session_start picture
    convert -size 200x150 gradient:'#ff8000-#0040ff' -depth 8 "$WORK/small.ppm"
    # A gradient inside a flat frame 16 pixels wide.
    convert -size 2000x600 xc:'#4080c0' \( -size 1968x568 gradient:'#ffe000-#c02000' \) \
        -geometry +16+16 -composite -depth 8 "$WORK/wide.ppm"
    # 2000 x 600 in 1024 x 768 less the border and centring (4 pixels):
    # 1020 x 306; the scaler's few pixels of reach keep the ring flat.
    convert -size 1020x306 xc:'#4080c0' -depth 8 "$WORK/wide-fitted.ppm"
    local name geometry picture
    local -a options
    for name in small wide; do
        if [[ $name == small ]]; then
            geometry="412 309 202 152" picture=$WORK/small.ppm
            # The renderer's options for the water, which pelluna takes too.
            options=(--wide --mode storm --scale-to-area --click-size 3 --auto-strength 20)
        else
            geometry="2 231 1022 308" picture=$WORK/wide-fitted.ppm options=()
        fi
        app_start "$PELLUNA" "${options[@]}" "$WORK/$name.ppm"
        poll 5000 geometry_is "$geometry" ||
            fail "$name: outer rectangle is '$(geometry)', expected '$geometry'"
        read -r CX CY _ _ <<<"$geometry"
        CX=$((CX + 1)) CY=$((CY + 1)) PICTURE=$picture
        check_ring 3000
        cp "$WORK/screen.png" "$WORK/$name-screen.png"
        app_keys Escape
        app_exits "Escape on $name"
    done
}

# Without any display the program says so in one line and fails with 1; a
# bad command line or picture is refused with 2 before any display is
# sought, so no window ever shows.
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
    printf 'P6\n2 2\n255\n' >"$WORK/tiny.ppm"
    head -c 12 /dev/zero >>"$WORK/tiny.ppm"
    echo "not a picture" >"$WORK/bad.png"
    local how rc want
    for how in no-runtime-dir empty-runtime-dir wayland-no-runtime-dir typo two-pictures \
        missing-picture tiny-picture not-a-picture; do
        local -a env_args=(-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR)
        local -a args=()
        want="pelluna: no X11 or Wayland display found (DISPLAY and WAYLAND_DISPLAY are unset); "
        want+="run it in a desktop session, or under a virtual X server: xvfb-run pelluna"
        case $how in
        empty-runtime-dir) env_args+=("XDG_RUNTIME_DIR=$RUNTIME_DIR") ;;
        wayland-no-runtime-dir)
            # libwayland's own complaint must not come first.
            env_args+=(WAYLAND_DISPLAY=wayland-9)
            want="pelluna: no X11 or Wayland display found (no answer from WAYLAND_DISPLAY=wayland-9, "
            want+="and XDG_RUNTIME_DIR is unset)"
            ;;
        typo) args=(--versoin) want="pelluna: unknown option '--versoin'; did you mean --version?" ;;
        two-pictures) args=(a.png b.png) want="pelluna: one picture at most, not 'a.png' and 'b.png'" ;;
        missing-picture)
            args=("$WORK/none.png")
            want="pelluna: cannot read $WORK/none.png: No such file or directory"
            ;;
        tiny-picture) args=("$WORK/tiny.ppm") want="2 x 2, smaller than 3 x 3" ;;
        not-a-picture)
            args=("$WORK/bad.png")
            want="pelluna: cannot decode $WORK/bad.png: not a PNG file"
            ;;
        esac
        rc=0
        env "${env_args[@]}" timeout 10 "$PELLUNA" "${args[@]}" >"$WORK/stdout.txt" \
            2>"$WORK/stderr.txt" || rc=$?
        local code=1
        [[ $how == *-runtime-dir ]] || code=2
        [[ $rc -eq $code ]] || fail "$how: exit code $rc, not $code: $(cat "$WORK/stderr.txt")"
        [[ $(head -n1 "$WORK/stderr.txt") == *"$want"* ]] ||
            fail "$how: standard error says '$(cat "$WORK/stderr.txt")', not '$want'"
        [[ $(wc -l <"$WORK/stderr.txt") -le 2 && ! -s $WORK/stdout.txt ]] ||
            fail "$how: more than a line and a pointer to --help: $(cat "$WORK/stderr.txt")"
        echo "$how: exit code $rc, '$(head -n1 "$WORK/stderr.txt")'"
    done
}

case ${1:-} in
window) case_window ;;
input) case_input ;;
restore) case_restore ;;
escape) close_by escape Escape ;;
wm-close) close_by wm-close ctrl+alt+q ;;  # the window manager's Close
alt-f4) close_by alt-f4 alt+F4 ;;
picture) case_picture ;;
no-display) case_no_display ;;
*) fail "unknown case '${1:-}'" ;;
esac
