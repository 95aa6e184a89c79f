// SPDX-License-Identifier: MIT
// The still frame: what every pixel shows when its sample lands on picture
// pixel (x, y). The picture never changes, so this is computed once and the
// render only looks samples up in it. Defined in ripple_still.cpp.
#ifndef PELLUNA_ENGINE_RIPPLE_STILL_H
#define PELLUNA_ENGINE_RIPPLE_STILL_H

#include "pelluna/ripple.h"

// Fills pStillPixels from pSrcBits: the outermost ring copied, every inner
// pixel the 4-3-3-3-3 weighted mean of its neighbourhood.
void RippleFillStill(RIPPLE *pRipple);

#endif  // PELLUNA_ENGINE_RIPPLE_STILL_H
