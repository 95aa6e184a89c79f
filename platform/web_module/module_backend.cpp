// SPDX-License-Identifier: MIT
// The module's back end: no message loop runs (the page calls each tick
// itself), and a window's pixels go to its surface's RGBA frame.
#include "backend.h"
#include "module_surface.h"
#include "web_rgba.h"
#include "window_state.h"

namespace {

void Unite(RECT *pDst, const RECT &rc) {
    if (pDst->left >= pDst->right || pDst->top >= pDst->bottom) {
        *pDst = rc;
        return;
    }
    if (rc.left < pDst->left) pDst->left = rc.left;
    if (rc.top < pDst->top) pDst->top = rc.top;
    if (rc.right > pDst->right) pDst->right = rc.right;
    if (rc.bottom > pDst->bottom) pDst->bottom = rc.bottom;
}

}  // namespace

// Nothing waits on this clock: ticks come from the page's own timing.
DWORD BackendNow(void) { return 0; }

// No input source: GetMessageA reports the dead end instead of waiting.
BOOL BackendWait(BOOL bHasDue, DWORD dwDue) {
    (void)bHasDue;
    (void)dwDue;
    return FALSE;
}

void BackendScreenSize(int *pcx, int *pcy) {
    *pcx = 16384;
    *pcy = 16384;
}

void BackendWindowPresent(HWND hwnd, const RECT *prc) {
    const WINDOW_STATE *pState = PlatformWindowState(hwnd);
    if (!pState || !pState->pBackend || !pState->pPixels) return;
    MODULE_SURFACE *s = (MODULE_SURFACE *)pState->pBackend;
    RECT rc;
    if (s->pRgba && WebRgbaRect(pState, prc, s->pRgba, &rc)) Unite(&s->rcDirty, rc);
}

// The page owns the windows' lives, and message boxes are not shown.
const BACKEND g_Backend = {NULL, NULL, NULL, BackendWindowPresent, NULL};
