// x86 and x86-64: the processor says at run time which sets it runs
// (including whether the system saves the wide registers).
#include "ripple_rows.h"

namespace {

// Filled once; the order is widest first.
struct KernelList {
    const RIPPLE_KERNELS *list[5];
    KernelList() {
        int n = 0;
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) {
            list[n++] = &g_RippleAvx512;
        }
        if (__builtin_cpu_supports("avx2")) list[n++] = &g_RippleAvx2;
        if (__builtin_cpu_supports("sse2")) list[n++] = &g_RippleSse2;
        list[n++] = &g_RippleScalar;
        list[n] = nullptr;
    }
};

}  // namespace

const RIPPLE_KERNELS *const *RippleKernelsAvailable(void) {
    static const KernelList s_list;
    return s_list.list;
}
