#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows build's cpack -G ZIP: one folder holding exactly pelluna.exe
# (the tested exe, byte for byte), the README and the licences.
# usage: zip.sh WIN32_BUILD_DIR EXE VERSION
set -euo pipefail
build=$1 exe=$2 version=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; exit 1; }
zip=$tmp/out/pelluna-$version-win32.zip
[[ -f $zip ]] || { ls "$tmp/out"; echo "FAIL: no $(basename "$zip")" >&2; exit 1; }
got=$(cmake -E tar tf "$zip" | sort)
want=$(printf "pelluna-$version-win32/%s\n" LICENSE README.md pelluna.exe vesk.txt | sort)
[[ $got == "$want" ]] || { printf 'FAIL: the zip holds\n%s\nnot\n%s\n' "$got" "$want" >&2; exit 1; }
(cd "$tmp" && cmake -E tar xf "$zip")
cmp "$exe" "$tmp/pelluna-$version-win32/pelluna.exe"
echo "$(basename "$zip"): $(tr '\n' ' ' <<<"$got")"
