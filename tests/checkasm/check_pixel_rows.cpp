// SPDX-License-Identifier: MIT
// The platform's 24-bit row converters against the plain one, at every
// width up to a few vectors and a wide one, from sources that start at each
// byte offset. The source buffer ends at the row's last byte, so a read past
// it shows in the sanitizer build.
#include <stdint.h>

#include <string>
#include <vector>

#include "check_groups.h"
#include "pixel_rows_paths.h"

namespace {

uint32_t Noise(uint32_t *pState) {
    *pState = *pState * 1664525u + 1013904223u;
    return *pState >> 8;
}

const int kMaxPaths = 8;

// The converters this processor runs with their names, the plain one first.
int Paths(const char **ppszNames, ROW_FROM_DIB24 *pPaths) {
    ROW_FROM_DIB24 aRun[kMaxPaths];
    int n = PixelRows24Paths(aRun, kMaxPaths);
    for (int i = 0; i < n; ++i) {
        ROW_FROM_DIB24 pfn = aRun[n - 1 - i];
        const char *pszName = pfn == RowFromDib24Plain ? "plain" : "?";
        for (const PIXEL_ROWS_PATH *p = g_aPixelRowsPaths; p->pszName; ++p) {
            if (p->pfnFromDib24 == pfn) pszName = p->pszName;
        }
        ppszNames[i] = pszName;
        pPaths[i] = pfn;
    }
    return n;
}

void Check(void) {
    const char *apszNames[kMaxPaths];
    ROW_FROM_DIB24 aPaths[kMaxPaths];
    int nPaths = Paths(apszNames, aPaths);
    std::vector<int> widths;
    for (int cx = 1; cx <= 40; ++cx) widths.push_back(cx);
    widths.push_back(1920);
    for (int i = 0; i < nPaths; ++i) {
        uint32_t uState = 7;
        int nCases = 0;
        std::string sFirst;
        for (int cx : widths) {
            for (int offset = 0; offset < 4; ++offset, ++nCases) {
                std::vector<BYTE> src((size_t)offset + 3 * (size_t)cx);
                for (BYTE &b : src) b = (BYTE)Noise(&uState);
                std::vector<uint32_t> want((size_t)cx, 0xDEADBEEFu), got(want);
                RowFromDib24Plain(src.data() + offset, want.data(), cx);
                aPaths[i](src.data() + offset, got.data(), cx);
                if (got != want && sFirst.empty()) {
                    sFirst = std::to_string(cx) + " pixels at offset " + std::to_string(offset);
                }
            }
        }
        CheckasmResult(apszNames[i], nCases, sFirst);
    }
}

void Bench(void) {
    const char *apszNames[kMaxPaths];
    ROW_FROM_DIB24 aPaths[kMaxPaths];
    int nPaths = Paths(apszNames, aPaths);
    const int cx = 1920;
    std::vector<BYTE> src(3 * (size_t)cx);
    uint32_t uState = 3;
    for (BYTE &b : src) b = (BYTE)Noise(&uState);
    std::vector<uint32_t> dst((size_t)cx);
    for (int i = 0; i < nPaths; ++i) {
        CheckasmTime(apszNames[i], cx, "pixel", [&] { aPaths[i](src.data(), dst.data(), cx); });
    }
}

}  // namespace

const CHECKASM_GROUP g_CheckPixelRows = {"rows24", Check, Bench};
