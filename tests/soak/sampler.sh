# SPDX-License-Identifier: MIT
# Sourced by the soak runs: a process's resident memory, by its number and
# its start time. A number names another process (or another's thread)
# once its own has ended and been reaped, so a sample is taken only while
# the number still names the process that started at the time recorded.

# When process $1 started, in clock ticks since boot (field 22 of its stat;
# counted after the name, which may hold spaces and parentheses); empty if
# there is no such process.
started() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }
  set -- $stat
  echo "${20}"
}

# The resident kB of process $1 if it is still the one that started at $2;
# empty otherwise, or once it has ended (a zombie has no resident memory).
sample_kb() {
  [[ -n $2 && $(started "$1") == "$2" ]] || return 0
  sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$1/status" 2>/dev/null
}
