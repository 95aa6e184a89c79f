#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README followed literally: its PATH line names the folder the
# demonstration command builds both programs into, and every pelluna-render
# command in its sh blocks whose inputs the repository holds runs as written
# (in a scratch folder, the programs on the path) and writes what it names.
# The command for docs/pelluna.gif is readme_gif's.
# usage: readme_commands.sh SOURCE_DIR PROGRAM_DIR
set -uo pipefail
source=$(realpath "$1") programs=$(realpath "$2")
failed=0 ran=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The lines of the sh blocks, continued lines joined.
commands=$(awk '
    /^```sh$/ { inside = 1; next }
    /^```/ { inside = 0; next }
    inside { if (sub(/\\$/, "")) { line = line $0; next } print line $0; line = "" }' \
  "$source/README.md")

bin=$(sed -n 's/^bin=\([^ ]*\).*/\1/p' "$source/scripts/demo.sh")
want="export PATH=\"\$PWD/$bin:\$PATH\""
[[ -n $bin ]] || fail "scripts/demo.sh names no bin= folder"
grep -qxF -- "$want" <<<"$commands" || fail "README.md has no '$want' for demo.sh's $bin"

while IFS= read -r command; do
  [[ $command == pelluna-render\ * ]] || continue
  read -r -a words <<<"${command%%#*}"
  out='' missing=''
  for ((i = 1; i + 1 < ${#words[@]}; ++i)); do
    case ${words[i]} in
    --out) out=${words[i + 1]} ;;
    --picture) [[ -e $source/${words[i + 1]} ]] || missing=${words[i + 1]} ;;
    esac
  done
  if [[ $out == docs/* ]]; then
    continue
  elif [[ -n $missing ]]; then
    echo "skipped, the repository holds no $missing: $command"
    continue
  fi
  rm -rf "${work:?}"/*
  if ! (cd "$work" && PATH="$programs:$PATH" bash -c "$command" </dev/null >"$work.log" 2>&1); then
    fail "'$command' fails: $(cat "$work.log")"
  elif [[ ! -s $work/$out && -z $(ls -A "$work/$out" 2>/dev/null) ]]; then
    fail "'$command' writes no $out"
  else
    echo "ok: $command"
  fi
  ((++ran))
done <<<"$commands"
rm -f "$work.log"
((ran >= 5)) || fail "only $ran of the README's pelluna-render commands ran"
exit $failed
