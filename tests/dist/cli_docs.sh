#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A program's --help, its man page and its bash completion name the same
# options, and --version names the program and the project version. Run
# without a display: both answers come before any window.
# usage: cli_docs.sh PROGRAM VERSION MANPAGE [COMPLETION]
set -uo pipefail
program=$1 version=$2 manpage=$3 completion=${4:-}
name=$(basename "$program")
page=$(basename "$manpage")
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
# Options named in a text, one per line: long ones, and single letters
# after a dash that stand alone (-h, not the -pixel of one-pixel).
options() {
  local text
  text=$(cat)
  {
    grep -o -- '--[a-z][a-z0-9-]*' <<<"$text"
    grep -oE -- '(^|[][ ,|(=])-[a-zA-Z]([] ,|)]|$)' <<<"$text" | grep -oE -- '-[a-zA-Z]'
  } | sort -u
}
run() { env -u DISPLAY -u WAYLAND_DISPLAY "$program" "$@"; }

help=$(run --help 2>"${TMPDIR:-/tmp}/cli_docs.$$") || fail "'$name --help' exits with $?"
[[ -s ${TMPDIR:-/tmp}/cli_docs.$$ ]] && fail "'$name --help' writes to standard error"
rm -f "${TMPDIR:-/tmp}/cli_docs.$$"
[[ $help == "usage: $name "* ]] || fail "'$name --help' does not start with 'usage: $name'"

want="$name (Pelluna) $version"
got=$(run --version) || fail "'$name --version' exits with $?"
[[ ${got%%$'\n'*} == "$want" ]] || fail "'$name --version' says '${got%%$'\n'*}', not '$want'"
grep -qxE 'engine: [a-z0-9]+' <<<"$got" || fail "'$name --version' does not name the engine's instruction set"

# The page as a reader sees it: no font changes, \- printed as -.
page_text=$(sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' "$manpage")
grep -q "^\.TH .*\"Pelluna $version\"" <<<"$page_text" || fail "$page is not marked Pelluna $version"
help_options=$(options <<<"$help")
page_options=$(options <<<"$page_text")
for opt in $help_options; do
  grep -qx -- "$opt" <<<"$page_options" || fail "$opt is in '$name --help' but not in $page"
done
for opt in $page_options; do
  grep -qx -- "$opt" <<<"$help_options" || fail "$opt is in $page but not in '$name --help'"
done
if [[ -n $completion ]]; then
  bash -n "$completion" || fail "$(basename "$completion") is not valid bash"
  # Its code uses dashed letters of its own (compgen -W): single letters
  # count only inside the word lists it offers.
  completion_options=$({
    grep -o -- '--[a-z][a-z0-9-]*' "$completion"
    grep -zoP "compgen -W '\K[^']*" "$completion" | tr '\0' '\n' | options
  } | sort -u)
  for opt in $help_options; do
    grep -qx -- "$opt" <<<"$completion_options" ||
      fail "$opt is in '$name --help' but not in the bash completion"
  done
  for opt in $completion_options; do
    grep -qx -- "$opt" <<<"$help_options" ||
      fail "$opt is in the bash completion but not in '$name --help'"
  done
fi
# groff's own complaints about the page, where man is installed.
if command -v man >/dev/null; then
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manpage" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man warns about $page: $warnings"
fi
exit $failed
