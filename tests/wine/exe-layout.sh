#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks what pelluna.exe is made of, with the MinGW binutils:
#   exe-layout.sh EXE MANIFEST
# a PE32 GUI program importing only system DLLs, with one RT_MANIFEST (id 1,
# the given file's text) and the "VESK" bitmap in Chinese (Simplified).
set -uo pipefail
EXE=$1 MANIFEST=$2
FAILED=0
fail() { echo "FAIL: $*" >&2; FAILED=1; }

headers=$(i686-w64-mingw32-objdump -p "$EXE") || { echo "cannot read $EXE" >&2; exit 1; }
grep -q 'Magic.*010b.*(PE32)' <<<"$headers" || fail "not PE32"
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || fail "not a GUI subsystem program"

# Nothing of the compiler's runtime may come as a DLL.
dlls=$(sed -n 's/.*DLL Name: *//p' <<<"$headers" | tr '[:upper:]' '[:lower:]' | sort -u | tr '\n' ' ')
echo "imports: $dlls"
for dll in $dlls; do
    case $dll in
    kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll) ;;
    *) fail "imports $dll" ;;
    esac
done

# The resource directory as windres lists it.
rc=$(i686-w64-mingw32-windres -i "$EXE" -O rc) || { echo "cannot list resources" >&2; exit 1; }
types=$(grep -c '^/\* Type:' <<<"$rc")
manifests=$(grep -c '^1 24 /\* RT_MANIFEST \*/' <<<"$rc")
anymanifest=$(grep -c ' 24 /\* RT_MANIFEST \*/' <<<"$rc")
echo "resource entries: $types, manifests: $anymanifest"
[[ $manifests -eq 1 && $anymanifest -eq 1 ]] || fail "want exactly one manifest, id 1"
grep -B2 '^"VESK" 2 /\* RT_BITMAP \*/' <<<"$rc" | grep -q '^LANGUAGE 4, 2$' ||
    fail "no VESK bitmap in LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED"
[[ $types -eq 2 ]] || fail "want 2 resources (picture and manifest), found $types"

# The manifest's bytes are the file's: windres writes the resource as a .res
# file, whose last entry is the manifest, padded to 4 bytes.
res=$(mktemp) && trap 'rm -f "$res"' EXIT
i686-w64-mingw32-windres -i "$EXE" -O res -o "$res"
size=$(stat -c %s "$MANIFEST")
pad=$(((4 - size % 4) % 4))
if ! cmp -s <(tail -c $((size + pad)) "$res" | head -c "$size") "$MANIFEST"; then
    fail "manifest resource differs from $MANIFEST"
fi
exit $FAILED
