// SPDX-License-Identifier: MIT
// The surface's life beyond ripple.h. Defined in ripple_life.cpp.
#ifndef PELLUNA_ENGINE_RIPPLE_LIFE_H
#define PELLUNA_ENGINE_RIPPLE_LIFE_H

#include "pelluna/ripple.h"

// Sets bmi to describe the frame buffer: W x H, 24 bits, rows top to bottom.
void RippleDescribeFrame(RIPPLE *pRipple);

#endif  // PELLUNA_ENGINE_RIPPLE_LIFE_H
