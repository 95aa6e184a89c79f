// SPDX-License-Identifier: MIT
// The one place that picks the kernels: the widest set the processor runs
// under the probe's mask, unless a test or benchmark forced another.
#include <atomic>
#include <string.h>

#include "cpu.h"
#include "pelluna/ripple_simd.h"
#include "ripple_rows.h"

namespace {

std::atomic<const RIPPLE_KERNELS *> g_pChosen{nullptr};

// Enough for every family's sets and the scalar one.
const int kMaxSets = 8;

const RIPPLE_KERNELS *Widest(void) {
    const RIPPLE_KERNELS *apSets[kMaxSets];
    RippleKernelSets(apSets, kMaxSets);
    return apSets[0];
}

}  // namespace

int RippleKernelSets(const RIPPLE_KERNELS **ppSets, int nMax) {
    const uint32_t uHave = CpuFlags();
    int n = 0;
    for (const RIPPLE_KERNEL_SET *p = g_aRippleSets; p->pKernels && n < nMax; ++p) {
        if ((p->uNeeds & uHave) == p->uNeeds) ppSets[n++] = p->pKernels;
    }
    if (n < nMax) ppSets[n++] = &g_RippleScalar;
    return n;
}

const RIPPLE_KERNELS *RippleKernels(void) {
    const RIPPLE_KERNELS *p = g_pChosen.load(std::memory_order_acquire);
    if (p) return p;
    p = Widest();
    g_pChosen.store(p, std::memory_order_release);
    return p;
}

const char *RippleSimdName(void) { return RippleKernels()->pszName; }

BOOL RippleSimdForce(const char *pszName) {
    if (!pszName) {
        g_pChosen.store(Widest(), std::memory_order_release);
        return TRUE;
    }
    const RIPPLE_KERNELS *apSets[kMaxSets];
    int n = RippleKernelSets(apSets, kMaxSets);
    for (int i = 0; i < n; ++i) {
        if (strcmp(apSets[i]->pszName, pszName) != 0) continue;
        g_pChosen.store(apSets[i], std::memory_order_release);
        return TRUE;
    }
    return FALSE;
}
