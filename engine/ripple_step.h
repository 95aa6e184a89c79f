// SPDX-License-Identifier: MIT
// The step's rows, for the pass that interleaves them with the render.
// Defined in ripple_step.cpp.
#ifndef PELLUNA_ENGINE_RIPPLE_STEP_H
#define PELLUNA_ENGINE_RIPPLE_STEP_H

#include "pelluna/ripple.h"
#include "ripple_rows.h"

// Steps rows y0 to y1 - 1 of the map, border cells included.
void RippleStepRows(const RIPPLE_KERNELS *pKernels, const RIPPLE_ROWS *pRows, BOOL bWide, LONG y0,
                    LONG y1);

// The border cells of row y in the normal kernel (the whole row at the top
// and bottom, the two end cells elsewhere).
void RippleStepBorder(const RIPPLE_ROWS *pRows, LONG y);

#endif  // PELLUNA_ENGINE_RIPPLE_STEP_H
