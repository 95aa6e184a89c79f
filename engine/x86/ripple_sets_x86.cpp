// SPDX-License-Identifier: MIT
// x86 and x86-64: the sets the processor may run, widest first.
#include "cpu.h"
#include "ripple_rows.h"

const RIPPLE_KERNEL_SET g_aRippleSets[] = {
    {&g_RippleAvx512, CPU_AVX512},
    {&g_RippleAvx2, CPU_AVX2},
    {&g_RippleSse2, CPU_SSE2},
    {nullptr, 0},
};
