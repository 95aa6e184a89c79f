#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails if any C or C++ source of the repository differs from .clang-format.
set -euo pipefail
cd "$1"
bad=0
while IFS= read -r f; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || { echo "not formatted: $f"; bad=1; }
done < <(git ls-files '*.cpp' '*.h' '*.c')
exit $bad
