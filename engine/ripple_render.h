// SPDX-License-Identifier: MIT
// The render's parts that the step and the pass share. Defined in
// ripple_render.cpp.
#ifndef PELLUNA_ENGINE_RIPPLE_RENDER_H
#define PELLUNA_ENGINE_RIPPLE_RENDER_H

#include "pelluna/ripple.h"
#include "ripple_rows.h"

// The record's buffers as the kernels see them (the render reads the current map).
RIPPLE_ROWS RippleRowsOf(const RIPPLE *pRipple);

// Copies the composed frame into the frame bitmap.
void RippleHandOver(RIPPLE *pRipple);

#endif  // PELLUNA_ENGINE_RIPPLE_RENDER_H
