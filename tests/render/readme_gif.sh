#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# docs/pelluna.gif is what the README's own command for it writes, byte for
# byte. A mismatch keeps the fresh file in the working folder;
# PELLUNA_UPDATE_GOLDEN=1 writes it over docs/pelluna.gif instead.
# usage: readme_gif.sh PELLUNA_RENDER SOURCE_DIR
set -euo pipefail
render=$1 source=$2
gif=docs/pelluna.gif
# The command: the sh block after the line that says the GIF is made with
# it, its continued lines joined.
command=$(awk -v gif="\`$gif\`" '
    index($0, gif " is made with") == 1 { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { sub(/\\$/, ""); printf "%s ", $0 }' "$source/README.md")
read -r -a words <<<"$command"
if [[ ${#words[@]} -lt 3 || ${words[0]} != pelluna-render || ${words[-2]} != --out ||
    ${words[-1]} != "$gif" ]]; then
  echo "FAIL: README.md has no 'pelluna-render ... --out $gif' after '\`$gif\` is made with': '$command'" >&2
  exit 1
fi
actual=$PWD/pelluna.actual.gif
rm -f "$actual"
"$render" "${words[@]:1:${#words[@]}-2}" "$actual"
if [[ -n ${PELLUNA_UPDATE_GOLDEN:-} ]]; then
  mv "$actual" "$source/$gif"
  echo "wrote $source/$gif: $command"
  exit 0
fi
if ! cmp -s "$actual" "$source/$gif"; then
  echo "FAIL: '$command' no longer writes $gif ($(stat -c %s "$actual") bytes, committed" \
    "$(stat -c %s "$source/$gif")); the fresh one is $actual" >&2
  exit 1
fi
rm -f "$actual"
echo "'$command' writes $gif, $(stat -c %s "$source/$gif") bytes, as committed"
