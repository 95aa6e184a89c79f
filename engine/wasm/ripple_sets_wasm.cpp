// SPDX-License-Identifier: MIT
// WebAssembly with 128-bit SIMD: its own kernels, then the SSE2 ones as
// Emscripten translates them (x86/ripple_rows_sse2.cpp), widest first.
#include "cpu.h"
#include "ripple_rows.h"

const RIPPLE_KERNEL_SET g_aRippleSets[] = {
    {&g_RippleWasm128, CPU_WASM128},
    {&g_RippleSse2, CPU_WASM128},
    {nullptr, 0},
};
