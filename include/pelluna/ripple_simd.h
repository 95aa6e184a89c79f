// SPDX-License-Identifier: MIT
// The instruction set the step and the render run on. It is chosen once per
// process, the widest the processor and this build offer; every choice gives
// the same heights and frames to the bit.
#ifndef PELLUNA_ENGINE_RIPPLE_SIMD_H
#define PELLUNA_ENGINE_RIPPLE_SIMD_H

#include "win32.h"

// "avx512", "avx2", "sse2", "wasm128" or "scalar".
const char *RippleSimdName(void);

// Runs every later step and render on the named set (tests, benchmarks);
// NULL restores the automatic choice. FALSE, and no change, if this
// processor or build lacks it. Call while no surface is being advanced.
BOOL RippleSimdForce(const char *pszName);

#endif  // PELLUNA_ENGINE_RIPPLE_SIMD_H
