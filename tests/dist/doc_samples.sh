#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The samples of output in the docs are what the programs print: every
# plain ``` block of README.md and docs/*.md whose first line is "$ COMMAND"
# is run (in a scratch folder, both programs on the path, no display) and
# its other lines must be the command's standard output and error.
# usage: doc_samples.sh SOURCE_DIR PROGRAM_DIR...
set -uo pipefail
source=$(realpath "$1")
shift
path=$PATH
for dir in "$@"; do path=$(realpath "$dir"):$path; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0 ran=0
# Each sample as FILE, the command and the expected lines, NUL-separated.
samples() {
  awk '
    FNR == 1 { inside = 0 }
    !inside && /^```$/ { inside = 1; first = 1; text = ""; next }
    inside && /^```/ { if (command != "") printf "%s%c%s%c%s%c", FILENAME, 0, command, 0, text, 0
                       inside = 0; command = ""; next }
    inside && first { first = 0; if (sub(/^\$ /, "")) command = $0; else inside = 0; next }
    inside { text = text $0 "\n" }' "$source/README.md" "$source"/docs/*.md
}
while IFS= read -r -d '' file && IFS= read -r -d '' command && IFS= read -r -d '' want; do
  got=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY PATH="$path" bash -c "$command" 2>&1)
  if [[ "$got"$'\n' == "$want" ]]; then
    echo "ok: $(basename "$file"): \$ $command"
  else
    echo "FAIL: $(basename "$file"): '\$ $command' prints:" >&2
    echo "$got" >&2
    failed=1
  fi
  ((++ran))
done < <(samples)
((ran >= 3)) || { echo "FAIL: only $ran samples found" >&2; failed=1; }
exit $failed
