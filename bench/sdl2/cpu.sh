#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Processor use of the running program on a private Xvfb with openbox, the
# 320 x 224 picture in rain: cpu.sh [SECONDS] (10 by default). Reports user +
# system time over the measured seconds, from the kernel's per-process
# counters, and over the whole run (start, measured seconds, Escape) from
# /usr/bin/time. Goal: under 1 % of one core, aiming for 0.5 %.
# Needs PELLUNA and ARTIFACTS in the environment.
set -euo pipefail
source "$(dirname "$0")/../../tests/e2e/x11_session.sh"
SECONDS_MEASURED=${1:-10}

# User + system clock ticks of a process so far.
cpu_ticks() { awk '{sub(/^.*\) /, ""); print $12 + $13}' "/proc/$1/stat"; }
# Nanoseconds its threads have run so far (the scheduler's own count, far
# finer than the clock ticks).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ns += $1} END {printf "%d", ns}'; }

session_start cpu
app_start /usr/bin/time -f '%U %S %e' -o "$WORK/time.txt" "$PELLUNA"
pid=$(xdotool getwindowpid "$WID")
hz=$(getconf CLK_TCK)
t0=$(now_ms)
c0=$(cpu_ticks "$pid")
n0=$(cpu_ns "$pid")
sleep "$SECONDS_MEASURED"  # the measured interval itself, not a wait for readiness
c1=$(cpu_ticks "$pid")
n1=$(cpu_ns "$pid")
t1=$(now_ms)
app_keys Escape
app_exits Escape

read -r user sys elapsed <"$WORK/time.txt"
awk -v c=$((c1 - c0)) -v ns=$((n1 - n0)) -v hz="$hz" -v ms=$((t1 - t0)) -v u="$user" -v s="$sys" -v e="$elapsed" '
BEGIN {
    steady = 100 * ns / 1e9 / (ms / 1000)
    whole = 100 * (u + s) / e
    printf "steady: %.2f %% of one core (%.1f ms run in %.2f s; %d ticks of 1/%d s)\n", steady, ns / 1e6, ms / 1000, c, hz
    printf "whole run: %.2f %% of one core (user %.2f s + system %.2f s in %.2f s)\n", whole, u, s, e
    printf "goal under 1 %%: %s\n", steady < 1 ? "met" : "missed"
}'
