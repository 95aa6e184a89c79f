// SPDX-License-Identifier: MIT
// Atomic counters shared by threads.
#include "pelluna/win32.h"

LONG WINAPI InterlockedIncrement(LONG volatile *lpAddend) {
    return __atomic_add_fetch(lpAddend, 1, __ATOMIC_SEQ_CST);
}
