// SPDX-License-Identifier: MIT
// One tick's step and render in a single pass over the rows, optionally in
// row bands that run at once. The step reads only the current map and writes
// each cell of the other once, so bands never disturb each other; a band
// renders the rows whose three map rows it made itself. The two rows at a
// seam need both neighbours' new rows: whichever of the two bands finishes
// last renders them, so no thread waits and no row is left for the end.
// In bands, the rows are also handed to the frame bitmap a few at a time as
// soon as they are final, while they are still in cache, so the hand-over
// runs in parallel too.
#include <stdint.h>

#include "ripple_pass.h"
#include "ripple_render.h"
#include "ripple_step.h"

namespace {

// Fewer rows than this per band cost more in hand-offs than they gain.
const LONG kMinBandRows = 16;
// More bands than this gain nothing and would need more seam counters.
const LONG kMaxBands = 256;
// Rendered rows are handed over this many at a time, while they are still in
// the second-level cache: a transfer after every row puts the bitmap's writes
// between the renders, which costs more than the extra trip.
const LONG kShowRows = 16;

struct PASS {
    const RIPPLE_KERNELS *pKernels;
    RIPPLE_ROWS rows;  // the render reads the new heights
    BOOL bWide;
    LONG nBands;
    RIPPLE *pRipple;
    BITMAPINFO bmiRow;  // the frame as a bottom-up DIB: one scan line per row
    // aSeams[i]: how many of the two bands beside the seam above band i are done.
    LONG volatile aSeams[kMaxBands];
};

LONG BandStart(const PASS *p, LONG iBand) {
    return (LONG)((int64_t)p->rows.nHeight * iBand / p->nBands);
}

bool IsFrameRow(const PASS *p, LONG y) { return y >= 1 && y <= p->rows.nHeight - 2; }

void RenderRow(const PASS *p, LONG y) {
    if (IsFrameRow(p, y)) p->pKernels->pfnRender(&p->rows, y, y + 1);
}

// Hands frame row y to the frame bitmap when the pass runs in bands (one
// pass alone hands the whole frame over at the end, in one transfer).
void ShowRow(PASS *p, LONG y) {
    if (p->nBands == 1) return;
    const RIPPLE *r = p->pRipple;
    SetDIBits(r->hdcMem, r->hbmFrame, (UINT)(r->nHeight - 1 - y), 1,
              r->pDstBits + (size_t)y * (size_t)r->nStride, &p->bmiRow, DIB_RGB_COLORS);
}

// The band that finishes second renders and hands over the seam's rows; the
// counter's full barrier makes the other band's new rows visible to it. The
// outermost rows are never rendered: the bands beside them hand them over.
void FinishSeam(PASS *p, LONG iSeam) {
    LONG y = BandStart(p, iSeam);
    if (iSeam == 0 || iSeam == p->nBands) {
        ShowRow(p, iSeam == 0 ? 0 : y - 1);
        return;
    }
    if (InterlockedIncrement(&p->aSeams[iSeam]) != 2) return;
    RenderRow(p, y - 1);
    RenderRow(p, y);
    ShowRow(p, y - 1);
    ShowRow(p, y);
}

// Hands over rows y0 to y1 - 1.
void ShowRows(PASS *p, LONG y0, LONG y1) {
    for (LONG y = y0; y < y1; ++y) ShowRow(p, y);
}

void StepRenderBand(void *pArg, LONG iBand) {
    PASS *p = static_cast<PASS *>(pArg);
    LONG y0 = BandStart(p, iBand), y1 = BandStart(p, iBand + 1);
    LONG yShown = y0 + 1;  // the band's own rows before this one are handed over
    for (LONG y = y0; y < y1; ++y) {
        RippleStepRows(p->pKernels, &p->rows, p->bWide, y, y + 1);
        // Row y - 1 now has new rows on both sides.
        if (y - 1 <= y0) continue;
        RenderRow(p, y - 1);
        if (y - yShown == kShowRows) {
            ShowRows(p, yShown, y);
            yShown = y;
        }
    }
    ShowRows(p, yShown, y1 - 1);
    FinishSeam(p, iBand);
    FinishSeam(p, iBand + 1);
}

LONG BandCount(const RIPPLE *pRipple) {
    if (!pRipple->pfnRunBands || pRipple->nBands <= 1) return 1;
    LONG nMax = pRipple->nHeight / kMinBandRows;
    if (nMax > kMaxBands) nMax = kMaxBands;
    LONG n = pRipple->nBands < nMax ? pRipple->nBands : nMax;
    return n < 1 ? 1 : n;
}

}  // namespace

void RippleStepRender(RIPPLE *pRipple) {
    if (!(pRipple->dwFlags & RF_ACTIVE)) return;
    if (!pRipple->pCurHeights || !pRipple->pOldHeights || !pRipple->pStillPixels ||
        !pRipple->pDstBits || pRipple->nWidth < 3 || pRipple->nHeight < 3) {
        // Not a built surface: the two operations' own guards decide.
        RippleStep(pRipple);
        RippleRender(pRipple);
        return;
    }
    pRipple->dwFlags |= RF_RENDERED;
    PASS pass;
    pass.pKernels = RippleKernels();
    pass.rows = RippleRowsOf(pRipple);
    pass.rows.pShown = pass.rows.pNew;
    pass.bWide = (pRipple->dwFlags & RF_WIDE) != 0;
    pass.nBands = BandCount(pRipple);
    pass.pRipple = pRipple;
    pass.bmiRow = pRipple->bmi;
    pass.bmiRow.bmiHeader.biHeight = pRipple->nHeight;
    for (LONG i = 0; i < pass.nBands; ++i) pass.aSeams[i] = 0;
    if (pass.nBands == 1) {
        StepRenderBand(&pass, 0);
    } else {
        pRipple->pfnRunBands(pRipple->pRunBandsContext, pass.nBands, StepRenderBand, &pass);
    }
    LONG *pNew = pRipple->pOldHeights;
    pRipple->pOldHeights = pRipple->pCurHeights;
    pRipple->pCurHeights = pNew;
    if (pass.nBands == 1) RippleHandOver(pRipple);
}

void RippleSetBandRunner(RIPPLE *pRipple, RIPPLE_RUN_BANDS_FN pfnRunBands, void *pContext,
                         LONG nBands) {
    pRipple->pfnRunBands = pfnRunBands;
    pRipple->pRunBandsContext = pContext;
    pRipple->nBands = nBands;
}
