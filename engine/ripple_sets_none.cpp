// SPDX-License-Identifier: MIT
// Builds without SIMD kernels (a scalar WebAssembly module, ARM, ...): the
// scalar set only.
#include "ripple_rows.h"

const RIPPLE_KERNEL_SET g_aRippleSets[] = {{nullptr, 0}};
