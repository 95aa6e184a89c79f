// The engine's paths as the 32-bit Windows build compiles them, run under
// Wine: every instruction set this processor offers must match the plain
// port bit for bit. Prints one line per set; exit code 0 only if all match.
#include <stdio.h>

#include <string>

#include "pelluna/ripple_simd.h"
#include "ripple_twin.h"

int main() {
    const char *const kSets[] = {"scalar", "sse2", "avx2", "avx512"};
    int nFailed = 0;
    for (const char *pszSet : kSets) {
        if (!RippleSimdForce(pszSet)) {
            printf("%s: not on this processor\n", pszSet);
            continue;
        }
        std::string sFirst;
        ForEachTwinRun(pszSet, [&](const std::string &what, const Twin &t) {
            std::string sWhy = t.Difference();
            if (!sWhy.empty() && sFirst.empty()) sFirst = what + ": " + sWhy + " differ";
        });
        printf("%s: %s\n", pszSet, sFirst.empty() ? "same as the plain port" : sFirst.c_str());
        if (!sFirst.empty()) ++nFailed;
    }
    RippleSimdForce(NULL);
    printf("chosen: %s\n", RippleSimdName());
    return nFailed == 0 ? 0 : 1;
}
