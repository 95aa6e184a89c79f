// SPDX-License-Identifier: MIT
// Refraction: every inner pixel shows the picture pixel its water slope
// points at, smoothed 4-3-3-3-3 (the still frame, ripple_still.cpp); the
// outermost ring is never written.
#include "pelluna/ripple.h"
#include "ripple_render.h"
#include "ripple_rows.h"

RIPPLE_ROWS RippleRowsOf(const RIPPLE *pRipple) {
    RIPPLE_ROWS rows;
    rows.pCur = pRipple->pCurHeights;
    rows.pNew = pRipple->pOldHeights;
    rows.pShown = pRipple->pCurHeights;
    rows.pStill = pRipple->pStillPixels;
    rows.pDst = pRipple->pDstBits;
    rows.nWidth = pRipple->nWidth;
    rows.nHeight = pRipple->nHeight;
    rows.nStride = pRipple->nStride;
    return rows;
}

void RippleHandOver(RIPPLE *pRipple) {
    SetDIBits(pRipple->hdcMem, pRipple->hbmFrame, 0, (UINT)pRipple->nHeight, pRipple->pDstBits,
              &pRipple->bmi, DIB_RGB_COLORS);
}

void RippleRender(RIPPLE *pRipple) {
    if (!(pRipple->dwFlags & RF_ACTIVE)) return;
    pRipple->dwFlags |= RF_RENDERED;
    // Only a built surface has buffers to render (a drop alone sets RF_ACTIVE).
    if (!pRipple->pCurHeights || !pRipple->pStillPixels || !pRipple->pDstBits) return;
    RIPPLE_ROWS rows = RippleRowsOf(pRipple);
    RippleKernels()->pfnRender(&rows, 1, pRipple->nHeight - 1);
    RippleHandOver(pRipple);
}

void RipplePresent(RIPPLE *pRipple, HDC hdc, BOOL bForce) {
    if (!bForce && !(pRipple->dwFlags & RF_RENDERED)) return;
    BitBlt(hdc, 0, 0, pRipple->nWidth, pRipple->nHeight, pRipple->hdcMem, 0, 0, SRCCOPY);
}
