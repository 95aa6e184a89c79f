// SPDX-License-Identifier: MIT
// The scalar kernels: the reference the wider ones match bit for bit.
#include "ripple_cell.h"
#include "ripple_rows.h"

namespace {

// Rows 0 and H-1 must stay out, as c - w and c + w reach one row up and down; RippleStepRows clips
// them off.
void StepNormalRows(const RIPPLE_ROWS *p, LONG y0, LONG y1) {
    const size_t w = (size_t)p->nWidth;
    for (size_t y = (size_t)y0; y < (size_t)y1; ++y) {
        const LONG *c = p->pCur + y * w;
        LONG *o = p->pNew + y * w;
        // Written x + 1 < w because w is unsigned and w - 1 would wrap at 0.
        for (size_t x = 1; x + 1 < w; ++x) StepCellNormal(c, c - w, c + w, o, x);
    }
}

void StepWideRows(const RIPPLE_ROWS *p, LONG y0, LONG y1) {
    const size_t w = (size_t)p->nWidth;
    for (size_t y = (size_t)y0; y < (size_t)y1; ++y) {
        const LONG *c = p->pCur + y * w;
        LONG *o = p->pNew + y * w;
        for (size_t x = 3; x + 3 < w; ++x) StepCellWide(c, c - w, c + w, o, x);
    }
}

void RenderRows(const RIPPLE_ROWS *p, LONG y0, LONG y1) {
    const LONG w = p->nWidth, h = p->nHeight;
    for (LONG y = y0; y < y1; ++y) {
        const LONG *c = p->pShown + (size_t)y * (size_t)w;
        BYTE *d = p->pDst + (size_t)y * (size_t)p->nStride;
        for (LONG x = 1; x + 1 < w; ++x) RenderPixel(c, c - w, c + w, p->pStill, d, x, y, w, h);
    }
}

}  // namespace

// The order follows the fields of RIPPLE_KERNELS; all three functions share one type, so a swap
// would still compile.
extern const RIPPLE_KERNELS g_RippleScalar = {"scalar", StepNormalRows, StepWideRows, RenderRows};
