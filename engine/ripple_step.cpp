// SPDX-License-Identifier: MIT
// The two-buffer integer wave step. Reads only the current map, writes only
// the previous one, then swaps the two pointers.
#include <stddef.h>

#include "pelluna/ripple.h"
#include "ripple_render.h"
#include "ripple_rows.h"
#include "ripple_step.h"
#include "ripple_cell.h"

namespace {

// Edges: two thirds of the three-neighbour sum, truncated toward zero.
inline LONG Edge(uint32_t s, LONG old) { return Damp(WrapSub(S32(2u * s) / 3, old)); }

// Corners: the two-neighbour sum itself.
inline LONG Corner(uint32_t s, LONG old) { return Damp(WrapSub(S32(s), old)); }

// The top or bottom row: its edge cells between the two corners, then the corners.
void StepOuterRow(const LONG *pCur, LONG *pOld, size_t w, size_t y, ptrdiff_t toInner) {
    const LONG *c = pCur + y * w;
    LONG *o = pOld + y * w;
    for (size_t x = 1; x + 1 < w; ++x) {
        o[x] = Edge(U32(c[x - 1]) + U32(c[x + 1]) + U32(c[(ptrdiff_t)x + toInner]), o[x]);
    }
    o[0] = Corner(U32(c[1]) + U32(c[toInner]), o[0]);
    o[w - 1] = Corner(U32(c[w - 2]) + U32(c[(ptrdiff_t)(w - 1) + toInner]), o[w - 1]);
}

}  // namespace

void RippleStepBorder(const RIPPLE_ROWS *pRows, LONG y) {
    const size_t w = (size_t)pRows->nWidth;
    const ptrdiff_t pw = (ptrdiff_t)w;
    if (y == 0) return StepOuterRow(pRows->pCur, pRows->pNew, w, 0, pw);
    if (y == pRows->nHeight - 1) return StepOuterRow(pRows->pCur, pRows->pNew, w, (size_t)y, -pw);
    size_t i = (size_t)y * w;
    const LONG *c = pRows->pCur;
    LONG *o = pRows->pNew;
    o[i] = Edge(U32(c[i + 1]) + U32(c[i - w]) + U32(c[i + w]), o[i]);
    i += w - 1;
    o[i] = Edge(U32(c[i - 1]) + U32(c[i - w]) + U32(c[i + w]), o[i]);
}

void RippleStepRows(const RIPPLE_KERNELS *pKernels, const RIPPLE_ROWS *pRows, BOOL bWide, LONG y0,
                    LONG y1) {
    const LONG h = pRows->nHeight;
    if (bWide) {
        // Cells closer than 3 to a border are never written.
        if (pRows->nWidth < 7 || h < 7) return;
        LONG a = y0 < 3 ? 3 : y0, b = y1 > h - 3 ? h - 3 : y1;
        if (a < b) pKernels->pfnStepWide(pRows, a, b);
        return;
    }
    LONG a = y0 < 1 ? 1 : y0, b = y1 > h - 1 ? h - 1 : y1;
    if (a < b) pKernels->pfnStepNormal(pRows, a, b);
    for (LONG y = y0; y < y1; ++y) RippleStepBorder(pRows, y);
}

void RippleStep(RIPPLE *pRipple) {
    if (!(pRipple->dwFlags & RF_ACTIVE)) return;
    // Only a built surface has maps to step (a drop alone sets RF_ACTIVE).
    if (!pRipple->pCurHeights || !pRipple->pOldHeights) return;
    if (pRipple->nWidth < 3 || pRipple->nHeight < 3) return;
    RIPPLE_ROWS rows = RippleRowsOf(pRipple);
    RippleStepRows(RippleKernels(), &rows, (pRipple->dwFlags & RF_WIDE) != 0, 0, pRipple->nHeight);
    LONG *pNew = pRipple->pOldHeights;
    pRipple->pOldHeights = pRipple->pCurHeights;
    pRipple->pCurHeights = pNew;
}
