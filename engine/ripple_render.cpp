// Refraction: every inner pixel shows the picture pixel its water slope
// points at, smoothed 4-3-3-3-3; the outermost ring is never written.
#include <stddef.h>
#include <string.h>

#include "ripple.h"
#include "ripple_still.h"
#include "wrap32.h"

namespace {

// (4 * centre + 3 * (left + right + up + down)) >> 4 for each of B, G, R.
inline void Smooth(BYTE *d, const BYTE *s, ptrdiff_t stride) {
    for (int k = 0; k < 3; ++k) {
        unsigned sum =
            4u * s[k] + 3u * ((unsigned)s[k - 3] + s[k + 3] + s[k - stride] + s[k + stride]);
        d[k] = (BYTE)(sum >> 4);
    }
}

// A sample on the picture's border is copied, one inside is smoothed: both
// depend on the sample's position alone, so they come from the still frame.
void RenderRow(const RIPPLE *pRipple, LONG y) {
    const LONG w = pRipple->nWidth, h = pRipple->nHeight;
    const ptrdiff_t stride = pRipple->nStride;
    const LONG *c = pRipple->pCurHeights + (size_t)y * (size_t)w;
    const LONG *up = c - w;
    const LONG *dn = c + w;
    const BYTE *still = pRipple->pStillBits;  // kept local: byte stores may alias any field
    BYTE *d = pRipple->pDstBits + (size_t)y * (size_t)stride;
    for (LONG x = 1; x + 1 < w; ++x) {
        // Height differences are pixel offsets; sums wrap like the heights.
        LONG sx = WrapAdd(x, WrapSub(c[x - 1], c[x + 1]));
        LONG sy = WrapAdd(y, WrapSub(up[x], dn[x]));
        // Outside the picture: the pixel keeps its old colour.
        if (U32(sx) > U32(w - 1) || U32(sy) > U32(h - 1)) continue;
        memcpy(d + 3 * (size_t)x, still + (size_t)sy * (size_t)stride + 3 * (size_t)sx, 3);
    }
}

}  // namespace

void RippleFillStill(RIPPLE *pRipple) {
    const LONG w = pRipple->nWidth, h = pRipple->nHeight;
    const ptrdiff_t stride = pRipple->nStride;
    memcpy(pRipple->pStillBits, pRipple->pSrcBits, (size_t)stride * (size_t)h);
    for (LONG y = 1; y + 1 < h; ++y) {
        const BYTE *s = pRipple->pSrcBits + (size_t)y * (size_t)stride;
        BYTE *d = pRipple->pStillBits + (size_t)y * (size_t)stride;
        for (LONG x = 1; x + 1 < w; ++x) Smooth(d + 3 * (size_t)x, s + 3 * (size_t)x, stride);
    }
}

void RippleRender(RIPPLE *pRipple) {
    if (!(pRipple->dwFlags & RF_ACTIVE)) return;
    pRipple->dwFlags |= RF_RENDERED;
    // Only a built surface has buffers to render (a drop alone sets RF_ACTIVE).
    if (!pRipple->pCurHeights || !pRipple->pStillBits || !pRipple->pDstBits) return;
    for (LONG y = 1; y + 1 < pRipple->nHeight; ++y) RenderRow(pRipple, y);
    SetDIBits(pRipple->hdcMem, pRipple->hbmFrame, 0, (UINT)pRipple->nHeight, pRipple->pDstBits,
              &pRipple->bmi, DIB_RGB_COLORS);
}

void RipplePresent(RIPPLE *pRipple, HDC hdc, BOOL bForce) {
    if (!bForce && !(pRipple->dwFlags & RF_RENDERED)) return;
    BitBlt(hdc, 0, 0, pRipple->nWidth, pRipple->nHeight, pRipple->hdcMem, 0, 0, SRCCOPY);
}
