// BitBlt: plain source copies between surfaces, clipped on both sides.
#include <string.h>

#include "gdi.h"

namespace {

LONG Clamp(int64_t v) {
    if (v < INT32_MIN) return INT32_MIN;
    if (v > INT32_MAX) return INT32_MAX;
    return (LONG)v;
}

// The destination rectangle that both surfaces cover.
bool BlitRect(const SURFACE *pDst, const SURFACE *pSrc, int x, int y, int cx, int cy, int x1,
              int y1, RECT *prc) {
    // The source's bounds, moved into destination coordinates.
    int64_t dx = (int64_t)x - x1, dy = (int64_t)y - y1;
    RECT rcAsked = {x, y, Clamp((int64_t)x + cx), Clamp((int64_t)y + cy)};
    RECT rcSrc = {Clamp(dx), Clamp(dy), Clamp(dx + pSrc->cx), Clamp(dy + pSrc->cy)};
    RECT rc;
    return IntersectRects(&rc, &rcAsked, &pDst->rcClip) && IntersectRects(prc, &rc, &rcSrc);
}

void CopyRows(const SURFACE *pDst, const SURFACE *pSrc, const RECT *prc, int dx, int dy) {
    size_t cb = (size_t)(prc->right - prc->left) * sizeof(uint32_t);
    int nRows = prc->bottom - prc->top;
    // Bottom-up when copying downwards within one surface, so rows are read before written.
    bool bBackwards = pDst->pPixels == pSrc->pPixels && dy > 0;
    for (int i = 0; i < nRows; ++i) {
        int yDst = bBackwards ? prc->bottom - 1 - i : prc->top + i;
        uint32_t *pTo = pDst->pPixels + (size_t)yDst * (size_t)pDst->cx + prc->left;
        const uint32_t *pFrom =
            pSrc->pPixels + (size_t)(yDst - dy) * (size_t)pSrc->cx + (prc->left - dx);
        memmove(pTo, pFrom, cb);
    }
}

}  // namespace

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    if (rop != SRCCOPY || cx < 0 || cy < 0) return FALSE;
    SURFACE dst, src;
    if (!DcSurface(hdc, &dst) || !DcSurface(hdcSrc, &src) || src.bDiscard) return FALSE;
    RECT rc;
    if (dst.bDiscard || dst.pPixels == NULL || src.pPixels == NULL ||
        !BlitRect(&dst, &src, x, y, cx, cy, x1, y1, &rc)) {
        return TRUE;  // nothing to copy
    }
    CopyRows(&dst, &src, &rc, x - x1, y - y1);
    SurfacePresent(&dst, &rc);
    return TRUE;
}
