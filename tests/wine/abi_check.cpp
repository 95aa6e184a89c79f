// SPDX-License-Identifier: MIT
// Built with pelluna.exe: the Win32 records the shell and the engine fill in
// must have their documented 32-bit sizes on this toolchain.
#include "pelluna/win32.h"

static_assert(sizeof(void *) == 4, "pelluna.exe is a 32-bit program");
static_assert(sizeof(WNDCLASSEXA) == 48, "WNDCLASSEXA is 48 bytes on 32-bit Windows");
static_assert(sizeof(BITMAP) == 24, "BITMAP is 24 bytes on 32-bit Windows");
