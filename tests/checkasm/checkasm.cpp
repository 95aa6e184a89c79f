// SPDX-License-Identifier: MIT
// The kernel harness's driver (checkasm.h). Without arguments it checks
// every path and prints one line per path; exit code 0 only if every path
// matches its reference, every group ran at least one path and every
// required path is there. --bench times every path instead.
#include "checkasm.h"

#include <stdio.h>
#include <string.h>

#include <chrono>
#include <set>

namespace {

const char *g_pszGroup = "";
int g_nFailed = 0;
int g_nPaths = 0;
double g_dReference = 0;
bool g_bReferenceNext = true;
std::set<std::string> g_seen;

}  // namespace

void CheckasmResult(const char *pszPath, int nCases, const std::string &sFirst) {
    ++g_nPaths;
    g_seen.insert(std::string(g_pszGroup) + " " + pszPath);
    bool bBad = nCases == 0 || !sFirst.empty();
    printf("%s %s: %d cases, %s\n", g_pszGroup, pszPath, nCases,
           nCases == 0      ? "none run: FAILED"
           : sFirst.empty() ? "same as the reference"
                            : ("FAILED, " + sFirst + " differs").c_str());
    if (bBad) ++g_nFailed;
}

void CheckasmReference(void) { g_bReferenceNext = true; }

void CheckasmTime(const char *pszPath, double nUnits, const char *pszUnit,
                  const std::function<void()> &fn) {
    using Clock = std::chrono::steady_clock;
    fn();  // warm the caches and the chosen code
    long nCalls = 0;
    const Clock::time_point t0 = Clock::now();
    double dSeconds = 0;
    for (long nBatch = 1; dSeconds < 0.25; nBatch *= 2) {
        for (long i = 0; i < nBatch; ++i) fn();
        nCalls += nBatch;
        dSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    double dPerUnit = dSeconds * 1e9 / ((double)nCalls * nUnits);
    ++g_nPaths;
    if (g_bReferenceNext) g_dReference = dPerUnit;
    g_bReferenceNext = false;
    printf("%-8s %-12s %10.3f ns/%s  x%.2f\n", g_pszGroup, pszPath, dPerUnit, pszUnit,
           g_dReference / dPerUnit);
}

int main(int argc, char **argv) {
    bool bBench = argc > 1 && strcmp(argv[1], "--bench") == 0;
    if (argc > 1 && !bBench) {
        fprintf(stderr, "usage: %s [--bench]\n", argv[0]);
        return 2;
    }
    int nEmpty = 0;
    for (const CHECKASM_GROUP *const *pp = g_apCheckasmGroups; *pp; ++pp) {
        const CHECKASM_GROUP *g = *pp;
        g_pszGroup = g->pszName;
        g_nPaths = 0;
        g_bReferenceNext = true;
        if (bBench) {
            g->pfnBench();
        } else {
            g->pfnCheck();
        }
        if (g_nPaths == 0) {
            printf("%s: no path ran: FAILED\n", g->pszName);
            ++nEmpty;
        }
    }
    if (bBench) return nEmpty == 0 ? 0 : 1;
    int nMissing = 0;
    for (const char *const *pp = g_apszCheckasmRequired; *pp; ++pp) {
        if (g_seen.count(*pp)) continue;
        printf("%s: missing from this build: FAILED\n", *pp);
        ++nMissing;
    }
    return g_nFailed + nEmpty + nMissing == 0 ? 0 : 1;
}
