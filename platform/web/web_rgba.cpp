// SPDX-License-Identifier: MIT
// A window's changed client pixels as RGBA, for the page's canvas and the
// embeddable module's surfaces alike.
#include "web_rgba.h"

#include "gdi.h"
#include "window_state.h"

bool WebRgbaRect(const WINDOW_STATE *pState, const RECT *prc, uint8_t *pRgba, RECT *pDone) {
    const RECT rcClient = {0, 0, pState->cxClient, pState->cyClient};
    RECT rc;
    if (!IntersectRects(&rc, prc ? prc : &rcClient, &rcClient)) return false;
    for (int y = rc.top; y < rc.bottom; ++y) {
        size_t iSrc = (size_t)y * (size_t)pState->cxPitch + (size_t)rc.left;
        size_t iDst = (size_t)y * (size_t)pState->cxClient + (size_t)rc.left;
        WebToRgba(pState->pPixels + iSrc, pRgba + 4 * iDst, rc.right - rc.left);
    }
    *pDone = rc;
    return true;
}
