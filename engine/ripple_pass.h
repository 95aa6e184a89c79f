// The step and the render as one pass over the rows: each frame row is
// rendered right after the step made the rows it samples, while they are
// still in cache. The result equals RippleStep followed by RippleRender.
#ifndef PELLUNA_ENGINE_RIPPLE_PASS_H
#define PELLUNA_ENGINE_RIPPLE_PASS_H

#include "ripple.h"
#include "ripple_rows.h"

// The record's buffers as the kernels see them (the render reads the current map).
RIPPLE_ROWS RippleRowsOf(const RIPPLE *pRipple);

// Steps rows y0 to y1 - 1 of the map, border cells included.
void RippleStepRows(const RIPPLE_KERNELS *pKernels, const RIPPLE_ROWS *pRows, BOOL bWide, LONG y0,
                    LONG y1);

// The border cells of row y in the normal kernel (the whole row at the top
// and bottom, the two end cells elsewhere).
void RippleStepBorder(const RIPPLE_ROWS *pRows, LONG y);

// Sets bmi to describe the frame buffer: W x H, 24 bits, rows top to bottom.
void RippleDescribeFrame(RIPPLE *pRipple);

// Copies the composed frame into the frame bitmap.
void RippleHandOver(RIPPLE *pRipple);

// RippleStep then RippleRender, in one pass, in row bands through
// pfnRunBands when it is set.
void RippleStepRender(RIPPLE *pRipple);

#endif  // PELLUNA_ENGINE_RIPPLE_PASS_H
