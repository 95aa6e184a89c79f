// WebAssembly with 128-bit SIMD: a module that validated runs every SIMD
// instruction, so the list is fixed, widest first.
#include "ripple_rows.h"

const RIPPLE_KERNELS *const *RippleKernelsAvailable(void) {
    static const RIPPLE_KERNELS *const s_list[] = {&g_RippleWasm128, &g_RippleSse2, &g_RippleScalar,
                                                   nullptr};
    return s_list;
}
