// SPDX-License-Identifier: MIT
// The test-facing controls of headless.h.
#include <stdio.h>
#include <string.h>

#include "headless_state.h"
#include "pixel_rows.h"
#include "platform_control.h"
#include "window_state.h"

namespace {

const LPARAM kAltDown = (LPARAM)1 << 29;         // key messages: Alt is held
const LPARAM kKeyRelease = (LPARAM)0xC0000000u;  // previous state down, transition up

// The button-up message matching a button-down one, or 0.
UINT ReleaseOf(UINT uMsg) {
    // The 0 for other messages is what makes HeadlessPostMouse post nothing for them.
    switch (uMsg) {
    case WM_LBUTTONDOWN: return WM_LBUTTONUP;
    case WM_RBUTTONDOWN: return WM_RBUTTONUP;
    default: return 0;
    }
}

}  // namespace

void HeadlessReset(int cxScreen, int cyScreen) {
    PlatformReset();
    HEADLESS_STATE &h = Headless();
    // Also drops the idle hook, so a test must install it again after a reset. The screen size is
    // 0 by 0 until the next two lines set it.
    h = HEADLESS_STATE{};
    h.cxScreen = cxScreen;
    h.cyScreen = cyScreen;
}

HBITMAP HeadlessMakeBitmap(int w, int h, const BYTE *pBgr, int nStride) {
    return PlatformBitmapFromBgr(w, h, pBgr, nStride);
}

void HeadlessSetBitmapResource(LPCSTR lpName, int w, int h, const BYTE *pBgr, int nStride) {
    PlatformSetBitmapOverride(lpName, w, h, pBgr, nStride);
}

BOOL HeadlessReadClient(HWND hwnd, BYTE *pBgr, int nStride) {
    const WINDOW_STATE *pst = PlatformWindowState(hwnd);
    // The product is taken in 64 bits so that a wide client cannot overflow it. A client 5 pixels
    // wide needs a stride of at least 15; a padded 16 passes too.
    if (pst == NULL || pBgr == NULL || (int64_t)nStride < (int64_t)pst->cxClient * 3) return FALSE;
    for (int y = 0; y < pst->cyClient; ++y) {
        // The source offset counts pixels and the destination offset bytes. Rows go out top first,
        // and bytes of the stride beyond the three per pixel stay as the caller left them.
        RowToDib(pst->pPixels + (size_t)y * (size_t)pst->cxPitch,
                 pBgr + (size_t)y * (size_t)nStride, pst->cxClient, 24);
    }
    return TRUE;
}

unsigned HeadlessPresents(HWND *phwndLast, RECT *prcLast) {
    const HEADLESS_STATE &h = Headless();
    if (phwndLast) *phwndLast = h.hwndPresented;
    if (prcLast) *prcLast = h.rcPresented;
    return h.nPresents;
}

void HeadlessPostMouse(HWND hwnd, UINT uMsg, int x, int y) {
    UINT uRelease = ReleaseOf(uMsg);
    if (uRelease == 0) return;
    LPARAM lPos = MAKELPARAM(x, y);
    // The press carries its own button's flag and the release none, since that button is up by
    // then. Both are only queued, so the window sees them once messages are dispatched.
    PostMessageA(hwnd, uMsg, uMsg == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, lPos);
    PostMessageA(hwnd, uRelease, 0, lPos);
}

void HeadlessPostKey(HWND hwnd, UINT vk, BOOL bAlt) {
    LPARAM lAlt = bAlt ? kAltDown : 0;
    PostMessageA(hwnd, bAlt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 1 | lAlt);
    // With Alt the press carries 0x20000001 and the release 0xE0000001, the low 1 being the repeat
    // count.
    PostMessageA(hwnd, bAlt ? WM_SYSKEYUP : WM_KEYUP, vk, 1 | lAlt | kKeyRelease);
}

unsigned HeadlessTicks(void) { return PlatformTicks(); }
unsigned HeadlessDeadEnds(void) { return PlatformDeadEnds(); }

BOOL HeadlessRunTicks(unsigned n) {
    unsigned nTarget = PlatformTicks() + n;
    // Counts ticks, not messages: from tick 10 with n = 3 it dispatches until the counter reaches
    // 13. With n = 0 it takes no message.
    while (PlatformTicks() < nTarget) {
        MSG msg;
        // 0 is WM_QUIT and -1 an error; either ends the run short of its target.
        if (GetMessageA(&msg, NULL, 0, 0) <= 0) return FALSE;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return TRUE;
}

void HeadlessSetIdleHook(HEADLESS_IDLE_HOOK pfn, void *pUser) {
    // BackendWait calls the hook before it moves the clock, and leaves the time alone if the hook
    // left work. pUser must stay valid while the hook is installed; NULL for pfn turns it off.
    Headless().pfnIdle = pfn;
    Headless().pIdleUser = pUser;
}

void HeadlessFailHeapAlloc(unsigned n) { PlatformFailHeapAlloc(n); }
void HeadlessFailCreateCompatibleDC(unsigned n) { PlatformFailCreateCompatibleDC(n); }
void HeadlessFailRegisterClass(BOOL bFail) { PlatformFailRegisterClass(bFail); }

unsigned HeadlessLiveGdiObjects(void) { return PlatformLiveGdiObjects(); }
unsigned HeadlessLiveHeapBlocks(void) { return PlatformLiveHeapBlocks(); }
unsigned HeadlessLiveTimers(void) { return PlatformLiveTimers(); }

UINT HeadlessTimerPeriod(HWND hwnd, UINT_PTR id) { return PlatformTimerPeriod(hwnd, id); }

HWND HeadlessLastWindow(void) { return PlatformLastWindow(); }

BOOL HeadlessGetWindowInfo(HWND hwnd, HEADLESS_WINDOW_INFO *pInfo) {
    const WINDOW_STATE *pst = PlatformWindowState(hwnd);
    if (pst == NULL || pInfo == NULL) return FALSE;
    *pInfo = HEADLESS_WINDOW_INFO{};
    pInfo->rcWindow = pst->rcWindow;
    pInfo->rcClient = RECT{0, 0, pst->cxClient, pst->cyClient};
    pInfo->dwStyle = pst->dwStyle;
    pInfo->dwExStyle = pst->dwExStyle;
    pInfo->uClassStyle = PlatformWindowClassStyle(hwnd);
    pInfo->bVisible = pst->bVisible;
    pInfo->bTopmost = pst->bTopmost;
    // A title too long for the field is cut and still terminated.
    snprintf(pInfo->szTitle, sizeof(pInfo->szTitle), "%s", pst->pszTitle);
    snprintf(pInfo->szClass, sizeof(pInfo->szClass), "%s", PlatformWindowClassName(hwnd));
    return TRUE;
}

unsigned HeadlessMessageBoxes(HEADLESS_MESSAGE_BOX *pLast) {
    const HEADLESS_STATE &h = Headless();
    // Holds the latest box alone; earlier ones survive just in the count.
    if (pLast != NULL) *pLast = h.lastBox;
    return h.nMessageBoxes;
}
