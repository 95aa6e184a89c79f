// The module's back end: no message loop runs (the page calls each tick
// itself), and a window's pixels go to its surface's RGBA frame.
#include "backend.h"
#include "module_surface.h"
#include "window_state.h"

namespace {

// 0x00RRGGBB to the bytes red, green, blue, opaque alpha.
void ToRgba(const uint32_t *pSrc, uint8_t *pDst, int n) {
    for (int i = 0; i < n; ++i) {
        uint32_t v = pSrc[i];
        pDst[4 * i] = (uint8_t)(v >> 16);
        pDst[4 * i + 1] = (uint8_t)(v >> 8);
        pDst[4 * i + 2] = (uint8_t)v;
        pDst[4 * i + 3] = 0xFF;
    }
}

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

BOOL BackendWait(BOOL bHasDue, DWORD dwDue) {
    (void)bHasDue;
    (void)dwDue;
    return FALSE;
}

void BackendScreenSize(int *pcx, int *pcy) {
    *pcx = 16384;
    *pcy = 16384;
}

void BackendWindowCreated(HWND hwnd) { (void)hwnd; }
void BackendWindowChanged(HWND hwnd) { (void)hwnd; }
void BackendWindowDestroyed(HWND hwnd) { (void)hwnd; }

void BackendWindowPresent(HWND hwnd, const RECT *prc) {
    const WINDOW_STATE *pState = PlatformWindowState(hwnd);
    if (!pState || !pState->pBackend || !pState->pPixels) return;
    MODULE_SURFACE *s = (MODULE_SURFACE *)pState->pBackend;
    RECT rc = {0, 0, pState->cxClient, pState->cyClient};
    if (prc) {
        if (prc->left > rc.left) rc.left = prc->left;
        if (prc->top > rc.top) rc.top = prc->top;
        if (prc->right < rc.right) rc.right = prc->right;
        if (prc->bottom < rc.bottom) rc.bottom = prc->bottom;
    }
    if (!s->pRgba || rc.left >= rc.right || rc.top >= rc.bottom) return;
    for (int y = rc.top; y < rc.bottom; ++y) {
        size_t iSrc = (size_t)y * (size_t)pState->cxPitch + (size_t)rc.left;
        size_t iDst = (size_t)y * (size_t)pState->cxClient + (size_t)rc.left;
        ToRgba(pState->pPixels + iSrc, s->pRgba + 4 * iDst, rc.right - rc.left);
    }
    Unite(&s->rcDirty, rc);
}

int BackendMessageBox(HWND hwndOwner, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    (void)hwndOwner;
    (void)lpText;
    (void)lpCaption;
    (void)uType;
    return IDOK;
}
