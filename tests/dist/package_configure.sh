#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/package.sh configures a tree of its own that builds what the
# packages hold and nothing else: no test and no benchmark.
# usage: package_configure.sh SOURCE_DIR
set -uo pipefail
source=$1
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
bash "$source/scripts/package.sh" --configure-only "$build" || { echo "FAIL: configure" >&2; exit 1; }
failed=0
targets=$(cmake --build "$build" --target help | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p')
for want in pelluna pelluna-render package; do
  grep -qx "$want" <<<"$targets" || { echo "FAIL: no $want target" >&2; failed=1; }
done
extra=$(grep -E 'test|bench' <<<"$targets" | tr '\n' ' ')
[[ -z $extra ]] || { echo "FAIL: the package's tree builds $extra" >&2; failed=1; }
echo "targets: $(tr '\n' ' ' <<<"$targets")"
exit $failed
