#!/usr/bin/env bash
# Links every library of the programs' side alone: the whole archive into an
# empty program, with only the links its CMake target declares, so that a
# library using another it does not declare fails here, not by link order.
# usage: check.sh BUILD_DIR TARGET...
set -uo pipefail
build=$1
shift
failed=0
for target in "$@"; do
  if ! log=$(cmake --build "$build" --target "link_alone_$target" 2>&1); then
    echo "FAIL: $target does not link alone with what it declares:" >&2
    grep -iE "undefined reference|error" <<<"$log" | head -n 5 >&2
    failed=1
  fi
done
exit $failed
