// Targets without x86 kernels (WebAssembly, ARM, ...): the scalar set only.
#include "ripple_rows.h"

const RIPPLE_KERNELS *const *RippleKernelsAvailable(void) {
    static const RIPPLE_KERNELS *const s_list[] = {&g_RippleScalar, nullptr};
    return s_list;
}
