// SPDX-License-Identifier: MIT
// Drops for a host that keeps the heights elsewhere (the web module's GPU
// engine): a drop as runs of cells, one per row, and a sink that takes every
// drop in place of the current map. Defined in ripple_drop.cpp; not part of
// the installed API.
#ifndef PELLUNA_ENGINE_RIPPLE_DROP_H
#define PELLUNA_ENGINE_RIPPLE_DROP_H

#include "pelluna/ripple.h"

// Cells xLeft to xRight of row y, all set to nStrength.
struct RIPPLE_SPAN {
    LONG y;
    LONG xLeft;
    LONG xRight;
    LONG nStrength;
};

typedef void (*RIPPLE_DROP_SINK_FN)(void *pContext, int x, int y, int nSize, int nStrength);

// The cells RippleDrop would set, as at most nMax runs from the top row
// down (a drop has at most nHeight rows); returns how many were written.
LONG RippleDropSpans(const RIPPLE *pRipple, int x, int y, int nSize, int nStrength,
                     RIPPLE_SPAN *pSpans, LONG nMax);

// While pfnSink is set, RippleDrop hands its arguments to it (and sets
// RF_ACTIVE) instead of writing the map. NULL restores the map.
void RippleSetDropSink(RIPPLE *pRipple, RIPPLE_DROP_SINK_FN pfnSink, void *pContext);

#endif  // PELLUNA_ENGINE_RIPPLE_DROP_H
