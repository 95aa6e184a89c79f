#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The soak runs' sampler: a live process is sampled, but not under another
# start time (as when its number has been reused), and not once it ended.
set -u
. "$(dirname "$0")/sampler.sh"
fail() { echo "FAIL: $*"; exit 1; }
sleep 30 &
pid=$!
start=$(started "$pid")
[[ $start =~ ^[0-9]+$ ]] || fail "no start time for a live process: '$start'"
kb=$(sample_kb "$pid" "$start")
[[ $kb =~ ^[0-9]+$ ]] || fail "a live process gave no sample: '$kb'"
[[ -z $(sample_kb "$pid" "$((start + 1))") ]] || fail "sampled under another start time"
[[ -z $(sample_kb "$pid" "") ]] || fail "sampled with no start time"
kill "$pid"
wait "$pid" 2>/dev/null
[[ -z $(sample_kb "$pid" "$start") ]] || fail "sampled after it ended"
echo "sampler: ok"
