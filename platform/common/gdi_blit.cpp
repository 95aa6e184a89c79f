// SPDX-License-Identifier: MIT
// BitBlt: plain source copies between surfaces, clipped on both sides. A
// copy onto a window presents only the pixels whose value changed.
#include <string.h>

#include "gdi.h"
#include "pixel_rows.h"

namespace {

LONG Clamp(int64_t v) {
    if (v < INT32_MIN) return INT32_MIN;
    if (v > INT32_MAX) return INT32_MAX;
    return (LONG)v;
}

// A negative extent reaches back from the corner, the corner's own pixel
// included, on both sides alike.
void Normalize(int64_t *pPos, int64_t *pPos1, int64_t *pExtent) {
    if (*pExtent >= 0) return;
    *pPos += *pExtent + 1;
    *pPos1 += *pExtent + 1;
    *pExtent = -*pExtent;
}

// The destination rectangle that both surfaces cover.
bool BlitRect(const SURFACE *pDst, const SURFACE *pSrc, int64_t x, int64_t y, int64_t cx,
              int64_t cy, int64_t x1, int64_t y1, RECT *prc) {
    Normalize(&x, &x1, &cx);
    Normalize(&y, &y1, &cy);
    // The source's bounds, moved into destination coordinates.
    int64_t dx = x - x1, dy = y - y1;
    RECT rcAsked = {Clamp(x), Clamp(y), Clamp(x + cx), Clamp(y + cy)};
    RECT rcSrc = {Clamp(dx), Clamp(dy), Clamp(dx + pSrc->cx), Clamp(dy + pSrc->cy)};
    RECT rc;
    return IntersectRects(&rc, &rcAsked, &pDst->rcClip) && IntersectRects(prc, &rc, &rcSrc);
}

const uint32_t *SourceRow(const SURFACE *pSrc, const RECT *prc, int yDst, int dx, int dy) {
    return pSrc->pPixels + (size_t)(yDst - dy) * (size_t)pSrc->cxPitch + (prc->left - dx);
}

void CopyRows(const SURFACE *pDst, const SURFACE *pSrc, const RECT *prc, int dx, int dy) {
    size_t cb = (size_t)(prc->right - prc->left) * sizeof(uint32_t);
    int nRows = prc->bottom - prc->top;
    // Bottom-up when copying downwards within one surface, so rows are read before written.
    bool bBackwards = pDst->pPixels == pSrc->pPixels && dy > 0;
    for (int i = 0; i < nRows; ++i) {
        int yDst = bBackwards ? prc->bottom - 1 - i : prc->top + i;
        uint32_t *pTo = pDst->pPixels + (size_t)yDst * (size_t)pDst->cxPitch + prc->left;
        memmove(pTo, SourceRow(pSrc, prc, yDst, dx, dy), cb);
    }
}

void MonoRows(const SURFACE *pDst, const RECT *prc) {
    for (LONG y = prc->top; y < prc->bottom; ++y) {
        uint32_t *pRow = pDst->pPixels + (size_t)y * (size_t)pDst->cxPitch + prc->left;
        MonoFromBlit(pRow, prc->right - prc->left);
    }
}

// Rows of a window fetched ahead of the compare: between two frames the
// caches forget the window's pixels, and on a screen image of small pages the
// processor's own prefetching stops at every page.
const int kRowsAhead = 4;

void FetchRowAhead(const uint32_t *p, int cx) {
    const char *pc = reinterpret_cast<const char *>(p);
    for (size_t i = 0; i < (size_t)cx * sizeof(uint32_t); i += 64) __builtin_prefetch(pc + i, 1);
}

// Copies between two surfaces and narrows *prc to the bounds of the pixels
// that changed; false when none did.
bool CopyChangedRows(const SURFACE *pDst, const SURFACE *pSrc, RECT *prc, int dx, int dy) {
    RECT rcChanged = {prc->right, prc->bottom, prc->left, prc->top};
    int cx = prc->right - prc->left;
    for (int y = prc->top; y < prc->bottom; ++y) {
        uint32_t *pTo = pDst->pPixels + (size_t)y * (size_t)pDst->cxPitch + prc->left;
        if (y + kRowsAhead < prc->bottom) FetchRowAhead(pTo + kRowsAhead * pDst->cxPitch, cx);
        int left, right;
        if (!CopyChangedRow(SourceRow(pSrc, prc, y, dx, dy), pTo, cx, &left, &right)) continue;
        if (prc->left + left < rcChanged.left) rcChanged.left = prc->left + left;
        if (prc->left + right > rcChanged.right) rcChanged.right = prc->left + right;
        if (y < rcChanged.top) rcChanged.top = y;
        rcChanged.bottom = y + 1;
    }
    if (rcChanged.top >= rcChanged.bottom) return false;
    *prc = rcChanged;
    return true;
}

}  // namespace

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    if (rop != SRCCOPY) return FALSE;
    SURFACE dst, src;
    if (!DcSurface(hdc, &dst) || !DcSurface(hdcSrc, &src)) return FALSE;
    RECT rc;
    if (dst.bDiscard || dst.pPixels == NULL || !BlitRect(&dst, &src, x, y, cx, cy, x1, y1, &rc)) {
        return TRUE;  // nothing to copy
    }
    if (src.bDiscard) {
        SurfaceFill(&dst, &rc, 0);  // the stand-in's screen shows black
        return TRUE;
    }
    if (src.pPixels == NULL) return TRUE;
    // Within both surfaces now, so the offsets are small; a negative extent
    // moves both corners alike and leaves them as they were.
    int dx = x - x1, dy = y - y1;
    ForEachPiece(&dst, &rc, [&](RECT piece) {
        if (dst.hwnd == NULL || dst.pPixels == src.pPixels) {
            CopyRows(&dst, &src, &piece, dx, dy);
            if (dst.bMono && !src.bMono) MonoRows(&dst, &piece);
            SurfacePresent(&dst, &piece);
        } else if (CopyChangedRows(&dst, &src, &piece, dx, dy)) {
            // The screen only needs what it does not show yet.
            SurfacePresent(&dst, &piece);
        }
    });
    return TRUE;
}
