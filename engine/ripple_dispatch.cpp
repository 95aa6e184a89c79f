// The one place that picks the kernels: the widest set the processor runs,
// unless a test or benchmark forced another.
#include <atomic>
#include <string.h>

#include "ripple_rows.h"
#include "pelluna/ripple_simd.h"

namespace {

std::atomic<const RIPPLE_KERNELS *> g_pChosen{nullptr};

}  // namespace

const RIPPLE_KERNELS *RippleKernels(void) {
    const RIPPLE_KERNELS *p = g_pChosen.load(std::memory_order_acquire);
    if (p) return p;
    p = RippleKernelsAvailable()[0];
    g_pChosen.store(p, std::memory_order_release);
    return p;
}

const char *RippleSimdName(void) { return RippleKernels()->pszName; }

BOOL RippleSimdForce(const char *pszName) {
    const RIPPLE_KERNELS *const *pp = RippleKernelsAvailable();
    if (!pszName) {
        g_pChosen.store(pp[0], std::memory_order_release);
        return TRUE;
    }
    for (; *pp; ++pp) {
        if (strcmp((*pp)->pszName, pszName) != 0) continue;
        g_pChosen.store(*pp, std::memory_order_release);
        return TRUE;
    }
    return FALSE;
}
