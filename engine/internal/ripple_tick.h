// SPDX-License-Identifier: MIT
// The two halves of a tick, for a host that steps and renders elsewhere (the
// web module's GPU engine) but decides the drops here, with the surface's
// own random state. RippleTimerProc is the step, the render and the present,
// then RippleTickDrops. Defined in ripple_tick.cpp; not part of the
// installed API.
#ifndef PELLUNA_ENGINE_RIPPLE_TICK_H
#define PELLUNA_ENGINE_RIPPLE_TICK_H

#include "pelluna/ripple.h"

// The automatic mode's drops for this tick (rain, the moving source, storm).
void RippleTickDrops(RIPPLE *p);

#endif  // PELLUNA_ENGINE_RIPPLE_TICK_H
