// SPDX-License-Identifier: MIT
// The headless back end's own state: a virtual clock, the screen size, the
// idle hook, the message boxes shown and the presents.
#ifndef PELLUNA_PLATFORM_HEADLESS_STATE_H
#define PELLUNA_PLATFORM_HEADLESS_STATE_H

#include "pelluna/headless.h"

struct HEADLESS_STATE {
    DWORD dwNow;  // virtual milliseconds since the last reset
    int cxScreen;
    int cyScreen;
    HEADLESS_IDLE_HOOK pfnIdle;
    void *pIdleUser;
    bool bInIdle;  // the hook is running; nested waits do not call it again
    unsigned nMessageBoxes;
    HEADLESS_MESSAGE_BOX lastBox;
    unsigned nPresents;
    HWND hwndPresented;  // the last present's window and rectangle
    RECT rcPresented;
};

HEADLESS_STATE &Headless(void);

#endif  // PELLUNA_PLATFORM_HEADLESS_STATE_H
