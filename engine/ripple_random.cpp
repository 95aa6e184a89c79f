// SPDX-License-Identifier: MIT
// The surfaces' random generator: one per thread, never reseeded, so every
// run draws the same numbers (ripple_random.h).
#include "pelluna/ripple.h"
#include "ripple_random.h"

namespace {

thread_local uint32_t t_uRandomState = kRippleRandomStart;

}  // namespace

uint32_t RippleRandomState(void) { return t_uRandomState; }

void RippleSetRandomState(uint32_t uState) { t_uRandomState = uState; }

UINT RippleRandom(RIPPLE *pRipple, UINT n) {
    (void)pRipple;
    if (n == 0) return 0;
    t_uRandomState = t_uRandomState * 214013u + 2531011u;
    return ((t_uRandomState >> 16) & 0x7FFFu) % n;
}
