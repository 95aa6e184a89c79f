// The two-buffer integer wave step. Reads only the current map, writes only
// the previous one, then swaps the two pointers.
#include <stddef.h>

#include "ripple.h"
#include "wrap32.h"

namespace {

// v - v/32 with the shift rounding toward minus infinity; cannot overflow.
inline LONG Damp(LONG v) { return v - (v >> 5); }

// Interior: half the four-neighbour sum (floor) minus the previous height.
inline LONG Interior(uint32_t s, LONG old) { return Damp(WrapSub(S32(s) >> 1, old)); }

// Edges: two thirds of the three-neighbour sum, truncated toward zero.
inline LONG Edge(uint32_t s, LONG old) { return Damp(WrapSub(S32(2u * s) / 3, old)); }

// Corners: the two-neighbour sum itself.
inline LONG Corner(uint32_t s, LONG old) { return Damp(WrapSub(S32(s), old)); }

void StepInterior(const LONG *pCur, LONG *pOld, size_t w, size_t h) {
    for (size_t y = 1; y + 1 < h; ++y) {
        const LONG *c = pCur + y * w;
        const LONG *up = c - w;
        const LONG *dn = c + w;
        LONG *o = pOld + y * w;
        for (size_t x = 1; x + 1 < w; ++x) {
            uint32_t s = U32(c[x - 1]) + U32(c[x + 1]) + U32(up[x]) + U32(dn[x]);
            o[x] = Interior(s, o[x]);
        }
    }
}

void StepEdges(const LONG *pCur, LONG *pOld, size_t w, size_t h) {
    const LONG *top = pCur;
    const LONG *bot = pCur + (h - 1) * w;
    const LONG *aboveBot = bot - w;  // bot[x - w] would wrap x - w in size_t
    for (size_t x = 1; x + 1 < w; ++x) {
        pOld[x] = Edge(U32(top[x - 1]) + U32(top[x + 1]) + U32(top[x + w]), pOld[x]);
    }
    LONG *oBot = pOld + (h - 1) * w;
    for (size_t x = 1; x + 1 < w; ++x) {
        oBot[x] = Edge(U32(bot[x - 1]) + U32(bot[x + 1]) + U32(aboveBot[x]), oBot[x]);
    }
    for (size_t y = 1; y + 1 < h; ++y) {
        size_t i = y * w;
        pOld[i] = Edge(U32(pCur[i + 1]) + U32(pCur[i - w]) + U32(pCur[i + w]), pOld[i]);
    }
    for (size_t y = 1; y + 1 < h; ++y) {
        size_t i = y * w + w - 1;
        pOld[i] = Edge(U32(pCur[i - 1]) + U32(pCur[i - w]) + U32(pCur[i + w]), pOld[i]);
    }
}

void StepCorners(const LONG *pCur, LONG *pOld, size_t w, size_t h) {
    size_t tl = 0, tr = w - 1, bl = (h - 1) * w, br = h * w - 1;
    pOld[tl] = Corner(U32(pCur[tl + 1]) + U32(pCur[tl + w]), pOld[tl]);
    pOld[tr] = Corner(U32(pCur[tr - 1]) + U32(pCur[tr + w]), pOld[tr]);
    pOld[bl] = Corner(U32(pCur[bl + 1]) + U32(pCur[bl - w]), pOld[bl]);
    pOld[br] = Corner(U32(pCur[br - 1]) + U32(pCur[br - w]), pOld[br]);
}

// Weights 2,3,3,0,3,3,2 across and 8 above and below: 32 in all, so s >> 4
// is twice a weighted mean. Cells closer than 3 to a border are not written.
void StepWide(const LONG *pCur, LONG *pOld, size_t w, size_t h) {
    if (w < 7 || h < 7) return;
    for (size_t y = 3; y + 3 < h; ++y) {
        const LONG *c = pCur + y * w;
        const LONG *up = c - w;
        const LONG *dn = c + w;
        LONG *o = pOld + y * w;
        for (size_t x = 3; x + 3 < w; ++x) {
            uint32_t sumNear = U32(c[x - 2]) + U32(c[x - 1]) + U32(c[x + 1]) + U32(c[x + 2]);
            uint32_t sumFar = U32(c[x - 3]) + U32(c[x + 3]);
            uint32_t vert = U32(up[x]) + U32(dn[x]);
            uint32_t s = 3u * sumNear + 2u * sumFar + 8u * vert;
            o[x] = Damp(WrapSub(S32(s) >> 4, o[x]));
        }
    }
}

}  // namespace

void RippleStep(RIPPLE *pRipple) {
    if (!(pRipple->dwFlags & RF_ACTIVE)) return;
    // Only a built surface has maps to step (a drop alone sets RF_ACTIVE).
    if (!pRipple->pCurHeights || !pRipple->pOldHeights) return;
    if (pRipple->nWidth < 3 || pRipple->nHeight < 3) return;
    size_t w = (size_t)pRipple->nWidth, h = (size_t)pRipple->nHeight;
    if (pRipple->dwFlags & RF_WIDE) {
        StepWide(pRipple->pCurHeights, pRipple->pOldHeights, w, h);
    } else {
        StepInterior(pRipple->pCurHeights, pRipple->pOldHeights, w, h);
        StepEdges(pRipple->pCurHeights, pRipple->pOldHeights, w, h);
        StepCorners(pRipple->pCurHeights, pRipple->pOldHeights, w, h);
    }
    LONG *pNew = pRipple->pOldHeights;
    pRipple->pOldHeights = pRipple->pCurHeights;
    pRipple->pCurHeights = pNew;
}
