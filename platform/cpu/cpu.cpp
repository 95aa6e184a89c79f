// SPDX-License-Identifier: MIT
// The processor probe: GCC's and clang's builtins on x86 (they check that
// the system saves the registers too), nothing to probe elsewhere.
#include "cpu.h"

#include <atomic>

namespace {

std::atomic<uint32_t> g_uMask{CPU_ALL};

uint32_t Probe(void) {
#if defined(__wasm__)
    return CPU_WASM128;
#elif (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    __builtin_cpu_init();
    uint32_t u = 0;
    if (__builtin_cpu_supports("sse2")) u |= CPU_SSE2;
    if (__builtin_cpu_supports("ssse3")) u |= CPU_SSSE3;
    if (__builtin_cpu_supports("avx2")) u |= CPU_AVX2;
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) u |= CPU_AVX512;
    return u;
#else
    return 0;
#endif
}

}  // namespace

uint32_t CpuFlags(void) {
    static const uint32_t s_uProbed = Probe();
    return s_uProbed & g_uMask.load(std::memory_order_relaxed);
}

void CpuSetMask(uint32_t uMask) { g_uMask.store(uMask, std::memory_order_relaxed); }
