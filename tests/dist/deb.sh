#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# cpack -G DEB makes pelluna and pelluna-dev: lintian finds no error or
# warning in them, their contents, their dependencies (from
# dpkg-shlibdeps), and, unpacked into a scratch root, a working
# pelluna-render and a CMake package another project builds on.
# usage: deb.sh BUILD_DIR CXX INTREE_CONSUMER
set -euo pipefail
build=$1 cxx=$2 intree=$3
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; exit 1; }
shopt -s nullglob
runtime=("$tmp"/out/pelluna_*.deb)
dev=("$tmp"/out/pelluna-dev_*.deb)
[[ ${#runtime[@]} -eq 1 && ${#dev[@]} -eq 1 ]] ||
  { ls "$tmp/out"; echo "FAIL: expected one pelluna and one pelluna-dev package" >&2; exit 1; }

# Debian's own checks, warnings included (the overrides the packages carry
# are listed in dist/debian/lintian-overrides).
command -v lintian >/dev/null || { echo "FAIL: lintian not found (scripts/deps.sh package)" >&2; exit 1; }
lintian --fail-on error,warning "${runtime[0]}" "${dev[0]}" >"$tmp/lintian.log" 2>&1 ||
  fail "lintian: $(grep -E '^[EW]:' "$tmp/lintian.log" || cat "$tmp/lintian.log")"

# contents DEB PATH...: each PATH is in the package.
contents() {
  local deb=$1 listing
  shift
  listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
  for path in "$@"; do
    grep -qx -- "./$path" <<<"$listing" || fail "$(basename "$deb") does not hold /$path"
  done
}
lib=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
contents "${runtime[0]}" usr/bin/pelluna-render usr/share/man/man1/pelluna-render.1.gz \
  usr/share/bash-completion/completions/pelluna-render usr/share/doc/pelluna/copyright \
  usr/share/doc/pelluna/changelog.Debian.gz usr/share/doc/pelluna/vesk.txt
[[ -x $build/app/pelluna ]] && contents "${runtime[0]}" usr/bin/pelluna usr/share/man/man6/pelluna.6.gz
contents "${dev[0]}" usr/include/pelluna/ripple.h usr/include/pelluna/win32.h \
  usr/include/pelluna/headless.h usr/share/doc/pelluna-dev/copyright \
  "$lib/libpelluna_engine.a" "$lib/libpelluna_platform_headless.a" \
  "$lib/cmake/Pelluna/PellunaConfig.cmake" "$lib/pkgconfig/pelluna.pc"
if dpkg-deb -c "${dev[0]}" | awk '{print $6}' | grep -q '^\./usr/bin/'; then
  fail "pelluna-dev holds programs"
fi

# Every library the programs link directly comes from a package in Depends.
owner() { # the package that holds a file, whichever side of merged /usr it sits
  local f
  for f in "$1" "/usr$1" "${1#/usr}" "$(readlink -f "$1")"; do
    dpkg -S "$f" 2>/dev/null | head -1 | cut -d: -f1 && return
  done
  return 1
}
depends=$(dpkg-deb -f "${runtime[0]}" Depends)
echo "Depends: $depends"
depends_names=$(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}')
# Each program the package holds is checked in the build it came from.
declare -A built=([pelluna-render]=$build/tools/render/pelluna-render [pelluna]=$build/app/pelluna)
for name in $(dpkg-deb -c "${runtime[0]}" | awk '{print $6}' | sed -n 's|^\./usr/bin/||p'); do
  program=${built[$name]:-}
  [[ -n $program && -x $program ]] || { fail "the package's $name is not in the build"; continue; }
  paths=$(ldd "$program")
  for soname in $(objdump -p "$program" | awk '$1 == "NEEDED" {print $2}'); do
    lib=$(awk -v s="$soname" '$1 == s {print $3}' <<<"$paths")
    pkg=$(owner "$lib") || { fail "no package holds $lib"; continue; }
    grep -qxF -- "$pkg" <<<"$depends_names" ||
      fail "$(basename "$program") links $soname from $pkg, which Depends does not name"
  done
done

# Unpacked (dpkg -x, not installed): the programs run, the package builds.
dpkg -x "${runtime[0]}" "$tmp/root"
dpkg -x "${dev[0]}" "$tmp/root"
"$tmp/root/usr/bin/pelluna-render" --help >/dev/null || fail "the packaged pelluna-render --help fails"
"$tmp/root/usr/bin/pelluna-render" --ticks 3 --click 0:160,112 --out "$tmp/frame.png" ||
  fail "the packaged pelluna-render does not render"
cmake -S "$here/consumer" -B "$tmp/consumer" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_PREFIX_PATH="$tmp/root/usr" >/dev/null && cmake --build "$tmp/consumer" >/dev/null &&
  [[ $("$tmp/consumer/ripple_consumer") == "$("$intree")" ]] ||
  fail "a consumer of the packaged pelluna-dev does not build or run as in the tree"
exit $failed
