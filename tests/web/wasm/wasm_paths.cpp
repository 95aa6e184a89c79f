// Under node: every kernel set of the SIMD WebAssembly engine, forced in
// turn, matches the plain port bit for bit on the random surfaces of the
// native path test. Prints one line per set; exit code 1 on any difference
// or on a set the build lacks.
#include <stdio.h>

#include <string>

#include "ripple_simd.h"
#include "ripple_twin.h"

namespace {

const char *const kSets[] = {"scalar", "sse2", "wasm128"};

// Differences found on set pszSet (printed, at most a few), or -1 if the
// build cannot run it.
int CheckSet(const char *pszSet) {
    if (!RippleSimdForce(pszSet)) return -1;
    int nRuns = 0, nBad = 0;
    ForEachTwinRun(pszSet, [&](const std::string &what, const Twin &t) {
        ++nRuns;
        std::string diff = t.Difference();
        if (diff.empty()) return;
        if (nBad++ < 5) printf("  %s: %s differs\n", what.c_str(), diff.c_str());
    });
    printf("%s: %d runs, %d differ\n", pszSet, nRuns, nBad);
    return nRuns > 0 ? nBad : 1;
}

}  // namespace

int main() {
    printf("chosen: %s\n", RippleSimdName());
    int status = 0;
    for (const char *pszSet : kSets) {
        int n = CheckSet(pszSet);
        if (n < 0) printf("%s: missing from this build\n", pszSet);
        if (n != 0) status = 1;
    }
    RippleSimdForce(NULL);
    return status;
}
