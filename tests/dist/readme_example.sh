#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's engine example, built from its C++ block, runs and shows
# what it says: a row of the picture, then the same row bent by the drop.
# usage: readme_example.sh PROGRAM
set -euo pipefail
out=$("$1")
echo "$out"
picture=$(sed -n 1p <<<"$out") water=$(sed -n 2p <<<"$out")
[[ $picture == *"row 24 of the picture" && $water == *"row 24 through the water" ]] ||
  { echo "FAIL: the example does not print its two rows" >&2; exit 1; }
[[ ${picture:0:64} != "${water:0:64}" ]] || { echo "FAIL: the drop did not bend the row" >&2; exit 1; }
