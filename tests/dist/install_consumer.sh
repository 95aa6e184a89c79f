#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# cmake --install into a fresh prefix gives the whole tree, and another
# project builds against it with only CMAKE_PREFIX_PATH (find_package) or
# with pkg-config; its program prints what the in-tree build prints. Both
# put include/, not include/pelluna/, on the consumer's path. The docs name
# what it installs.
# usage: install_consumer.sh BUILD_DIR CXX INTREE_CONSUMER
set -euo pipefail
build=$1 cxx=$2 intree=$3
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
# Libraries go under the multiarch folder where the toolchain names one.
lib=lib
multiarch=$("$cxx" -print-multiarch 2>/dev/null || true)
[[ -n $multiarch ]] && lib=lib/$multiarch
missing=0
for f in bin/pelluna-render include/pelluna/ripple.h include/pelluna/ripple_simd.h \
  include/pelluna/win32.h include/pelluna/headless.h \
  $lib/libpelluna_engine.a $lib/libpelluna_platform_headless.a \
  $lib/cmake/Pelluna/PellunaConfig.cmake $lib/cmake/Pelluna/PellunaConfigVersion.cmake \
  $lib/pkgconfig/pelluna.pc share/man/man1/pelluna-render.1.gz \
  share/bash-completion/completions/pelluna-render share/doc/pelluna/LICENSE \
  share/doc/pelluna/vesk.txt; do
  [[ -f $prefix/$f ]] || { echo "FAIL: the installed tree has no $f" >&2; missing=1; }
done
if [[ -x $build/app/pelluna ]]; then
  for f in bin/pelluna share/man/man6/pelluna.6.gz; do
    [[ -f $prefix/$f ]] || { echo "FAIL: the installed tree has no $f" >&2; missing=1; }
  done
fi
# docs/packaging.md's table names every program, man page and completion
# installed.
while IFS= read -r f; do
  grep -qF -- "\`$f\`" "$here/../../docs/packaging.md" ||
    { echo "FAIL: docs/packaging.md does not name the installed $f" >&2; missing=1; }
done < <(cd "$prefix" && find bin share/man share/bash-completion -type f | sort)
[[ $missing -eq 0 ]]
"$prefix/bin/pelluna-render" --version >/dev/null

want=$("$intree")
echo "in-tree consumer: $want"

cmake -S "$here/consumer" -B "$tmp/cmake" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$tmp/cmake" >/dev/null
got=$("$tmp/cmake/ripple_consumer")
[[ $got == "$want" ]] || { echo "FAIL: find_package consumer printed: $got" >&2; exit 1; }

grep -qF 'INTERFACE_INCLUDE_DIRECTORIES "${_IMPORT_PREFIX}/include"' \
  "$prefix/$lib/cmake/Pelluna/PellunaTargets.cmake" ||
  { echo "FAIL: the CMake package does not put include/ alone on the path" >&2; exit 1; }

flags=$(PKG_CONFIG_PATH=$prefix/$lib/pkgconfig pkg-config --cflags --libs pelluna)
# shellcheck disable=SC2086 # the flags are words
"$cxx" -o "$tmp/pc_consumer" "$here/consumer/consumer.cpp" $flags
got=$("$tmp/pc_consumer")
[[ $got == "$want" ]] || { echo "FAIL: pkg-config consumer printed: $got" >&2; exit 1; }
# shellcheck disable=SC2086
if echo '#include "win32.h"' | "$cxx" -fsyntax-only -x c++ - $flags 2>/dev/null; then
  echo "FAIL: pkg-config's flags put win32.h itself on the include path" >&2
  exit 1
fi
echo "installed consumers (find_package, pkg-config) print the same"
