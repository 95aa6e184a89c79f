// SPDX-License-Identifier: MIT
// The engine's kernel sets, each forced in turn, against the plain port on
// the random surfaces of ForEachTwinRun (every shape around the vector
// lengths, both kernels, calm to extreme water; heights at the 32-bit
// extremes included); --bench times a tick of each on a 640 x 480 surface.
#include "check_groups.h"

#include "pelluna/ripple_simd.h"
#include "ripple_pass.h"
#include "ripple_rows.h"
#include "ripple_twin.h"

namespace {

const int kMaxSets = 8;

// Calls fn(name) with each set this processor runs forced, then restores
// the automatic choice.
template <typename Fn>
void ForEachSet(Fn fn) {
    const RIPPLE_KERNELS *apSets[kMaxSets];
    int n = RippleKernelSets(apSets, kMaxSets);
    // The reference first, so that --bench's ratios are to it.
    for (int i = n - 1; i >= 0; --i) {
        if (!RippleSimdForce(apSets[i]->pszName)) continue;
        fn(apSets[i]->pszName);
    }
    RippleSimdForce(NULL);
}

void Check(void) {
    ForEachSet([](const char *pszSet) {
        int nCases = 0;
        std::string sFirst;
        ForEachTwinRun(pszSet, [&](const std::string &what, const Twin &t) {
            ++nCases;
            std::string sWhy = t.Difference();
            if (!sWhy.empty() && sFirst.empty()) sFirst = what + ": " + sWhy;
        });
        CheckasmResult(pszSet, nCases, sFirst);
    });
}

void Bench(void) {
    for (int wide = 0; wide < 2; ++wide) {
        CheckasmReference();
        ForEachSet([&](const char *pszSet) {
            Twin t(640, 480, wide != 0, kSteep, 1);
            std::string sName = std::string(pszSet) + (wide ? " wide" : "");
            CheckasmTime(sName.c_str(), 640.0 * 480.0, "cell", [&] { RippleStepRender(&t.f.r); });
        });
    }
}

}  // namespace

const CHECKASM_GROUP g_CheckEngine = {"engine", Check, Bench};
