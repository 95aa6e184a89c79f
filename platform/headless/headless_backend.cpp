// SPDX-License-Identifier: MIT
// The headless back end: a virtual clock that jumps to the next due time,
// no screen, message boxes recorded instead of shown.
#include <stdio.h>

#include "backend.h"
#include "headless_state.h"
#include "platform_control.h"

namespace {

void CopyText(char *pDst, size_t cb, const char *pSrc) { snprintf(pDst, cb, "%s", pSrc); }

// Runs the idle hook unless it is already running; true if it left work behind.
bool RunIdleHook(void) {
    HEADLESS_STATE &h = Headless();
    if (h.pfnIdle == NULL || h.bInIdle) return false;
    h.bInIdle = true;
    h.pfnIdle(h.pIdleUser);
    h.bInIdle = false;
    return PlatformHasWork() != FALSE;
}

}  // namespace

HEADLESS_STATE &Headless(void) {
    static HEADLESS_STATE state = {0, 1024, 768, NULL, NULL, false, 0, {}, 0, NULL, {}};
    return state;
}

DWORD BackendNow(void) { return Headless().dwNow; }

BOOL BackendWait(BOOL bHasDue, DWORD dwDue) {
    if (RunIdleHook()) return TRUE;
    if (!bHasDue) return FALSE;
    HEADLESS_STATE &h = Headless();
    if ((int32_t)(dwDue - h.dwNow) > 0) h.dwNow = dwDue;
    return TRUE;
}

void BackendScreenSize(int *pcx, int *pcy) {
    *pcx = Headless().cxScreen;
    *pcy = Headless().cyScreen;
}

void BackendWindowPresent(HWND hwnd, const RECT *prc) {
    // The pixels stay in the window state for HeadlessReadClient.
    HEADLESS_STATE &h = Headless();
    h.nPresents++;
    h.hwndPresented = hwnd;
    h.rcPresented = prc ? *prc : RECT{0, 0, 0, 0};
}

int BackendMessageBox(HWND hwndOwner, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    HEADLESS_STATE &h = Headless();
    h.nMessageBoxes++;
    CopyText(h.lastBox.szText, sizeof(h.lastBox.szText), lpText);
    CopyText(h.lastBox.szCaption, sizeof(h.lastBox.szCaption), lpCaption);
    h.lastBox.uType = uType;
    h.lastBox.hwndOwner = hwndOwner;
    return IDOK;
}

// No screen: nothing to do for a window's life.
const BACKEND g_Backend = {NULL, NULL, NULL, BackendWindowPresent, BackendMessageBox};
