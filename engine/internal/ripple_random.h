// SPDX-License-Identifier: MIT
// The calling thread's random generator state, for a host that runs several
// surfaces on one thread and gives each its own sequence: it swaps a
// surface's state in before the surface's draws and saves it after them.
// Defined in ripple_random.cpp, with RippleRandom; not part of the
// installed API.
#ifndef PELLUNA_ENGINE_RIPPLE_RANDOM_H
#define PELLUNA_ENGINE_RIPPLE_RANDOM_H

#include <stdint.h>

// A fresh thread starts at 1, as every process's first surface does.
const uint32_t kRippleRandomStart = 1;

uint32_t RippleRandomState(void);
void RippleSetRandomState(uint32_t uState);

#endif  // PELLUNA_ENGINE_RIPPLE_RANDOM_H
