#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End-to-end runs of pelluna.exe under Wine: e2e.sh CASE, CASE one of
#   prefix   makes the 32-bit Wine prefix the runs share (once per build tree)
#   escape   placement, title, picture ring, a click's ripple, then Escape
#   altf4    picture ring, then Alt+F4 left to the default window procedure
#   wmclose  picture ring, then the window manager's Close (WM_DELETE_WINDOW)
#   title    the title under a locale whose ANSI code page is not 936, then Escape
# Expects PELLUNA (the exe), WINEPREFIX, IMAGE_CHECK, PICTURE and ARTIFACTS in
# the environment.
set -euo pipefail
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINDOW_MS=30000  # Wine takes longer to start and to end
EXIT_MS=10000
source "$(dirname "$0")/../e2e/x11_session.sh"

# Wine's helper processes, and the prefix's wineserver with them, end once
# the program has gone; let them go while X is still up.
on_app_end() { timeout 20 wineserver -w 2>/dev/null || true; }

# .pelluna-ready marks a prefix wineboot finished.
make_prefix() {
    if [[ -f $WINEPREFIX/.pelluna-ready ]]; then
        echo "Wine prefix reused: $WINEPREFIX"
        return
    fi
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    env -u DISPLAY wineboot -i || fail "wineboot failed"
    timeout 60 wineserver -w || true
    [[ -f $WINEPREFIX/system.reg ]] || fail "no prefix made in $WINEPREFIX"
    touch "$WINEPREFIX/.pelluna-ready"
    echo "Wine prefix ready: $WINEPREFIX"
}

# A left click at client (240, 60) stirs the pixels around it within 2 s
# (at once, to a person; screenshots of a loaded machine take their time).
# The drop is a plateau of radius 10: its rim refracts first.
check_click() {
    local sx=$((CX + 240)) sy=$((CY + 60)) n=0 t0 count
    xdotool mousemove --sync "$sx" "$sy"
    shot before-click
    t0=$(now_ms)
    xdotool click 1
    while (($(now_ms) - t0 <= 2000)); do
        shot "after-click-$n"
        count=$(differ disc "$WORK/before-click.png" "$WORK/after-click-$n.png" "$sx" "$sy" 16)
        echo "  shot $n: $count pixels differ within 16 of the click"
        if ((count >= 60)); then
            echo "click seen after $(($(now_ms) - t0)) ms"
            return
        fi
        n=$((n + 1))
    done
    fail "no ripple near the click in 2 s"
}

# run HOW KEYS [LOCALE]: the program's window and pixels, then it ends
# after KEYS. The locale (zh_CN.UTF-8 unless given) sets Wine's ANSI code
# page: 936 there, so the program's GBK texts go through the ANSI calls;
# another elsewhere, where they go through the wide ones.
run() {
    session_start "$1"
    app_start env LC_ALL="${3:-zh_CN.UTF-8}" wine "$PELLUNA"
    if [[ $1 == escape ]]; then
        check_placement
        check_topmost
    fi
    if [[ $1 == escape || $1 == title ]]; then check_title; fi
    check_ring 5000
    if [[ $1 == escape ]]; then check_click; fi
    app_keys "$2"
    app_exits "$2"
}

case ${1:-} in
prefix) make_prefix ;;
escape) run escape Escape ;;
altf4) run altf4 alt+F4 ;;
wmclose) run wmclose ctrl+alt+q ;;  # the window manager's Close
title) run title Escape C.UTF-8 ;;
*) fail "unknown case '${1:-}'" ;;
esac
