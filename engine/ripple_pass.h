// SPDX-License-Identifier: MIT
// The step and the render as one pass over the rows: each frame row is
// rendered right after the step made the rows it samples, while they are
// still in cache. The result equals RippleStep followed by RippleRender.
// Defined in ripple_pass.cpp.
#ifndef PELLUNA_ENGINE_RIPPLE_PASS_H
#define PELLUNA_ENGINE_RIPPLE_PASS_H

#include "pelluna/ripple.h"

// RippleStep then RippleRender, in one pass, in row bands through the
// band runner when one is set (RippleSetBandRunner).
void RippleStepRender(RIPPLE *pRipple);

#endif  // PELLUNA_ENGINE_RIPPLE_PASS_H
