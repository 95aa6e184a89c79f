// Under node: every kernel set of the SIMD WebAssembly engine, forced in
// turn, matches the plain port bit for bit on the random surfaces of the
// native path test, and the SIMD canvas converter matches the scalar pixel
// at every length around its vector and through a window's rectangle.
// Prints one line per check; exit code 1 on any difference or on a set the
// build lacks.
#include <stdio.h>

#include <string>

#include "pelluna/ripple_simd.h"
#include "pixel_rows.h"
#include "ripple_twin.h"
#include "web_rgba.h"
#include "window_state.h"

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

// Differences between the SIMD converter and the scalar pixel, on random
// words (the unused byte set too) at lengths 0 to 37 and offsets 0 to 3.
int CheckRgba(void) {
    uint32_t seed = 7;
    std::vector<uint32_t> src(41);
    for (auto &v : src) v = TestRand(&seed);
    int nBad = 0, nRuns = 0;
    for (int n = 0; n <= 37; ++n) {
        for (int off = 0; off < 4; ++off, ++nRuns) {
            std::vector<uint8_t> want(4 * 41 + 4, 0xAB), got(want);
            for (int i = 0; i < n; ++i) RgbaPixel(src[off + i], &want[4 * (size_t)i]);
            WebToRgbaWasm128(src.data() + off, got.data(), n);
            if (got != want && nBad++ < 5) printf("  rgba %d pixels at %d differ\n", n, off);
        }
    }
    printf("rgba wasm128: %d runs, %d differ\n", nRuns, nBad);
    return nBad;
}

// A window's rectangle as RGBA: clipped to the client, rows read cxPitch
// apart and written cxClient apart, nothing outside the rectangle touched.
int CheckRgbaRect(void) {
    const int cx = 5, cy = 4, cxPitch = 7;
    uint32_t seed = 11;
    std::vector<uint32_t> pixels(cxPitch * cy);
    for (auto &v : pixels) v = TestRand(&seed);
    WINDOW_STATE st = {};
    st.cxClient = cx;
    st.cyClient = cy;
    st.pPixels = pixels.data();
    st.cxPitch = cxPitch;
    struct Case {
        bool bWhole;
        RECT rcAsked, rcWant;  // rcWant empty: nothing converted
    };
    const Case kCases[] = {
        {true, {}, {0, 0, cx, cy}},
        {false, {-2, 1, 3, 9}, {0, 1, 3, cy}},
        {false, {4, 0, 4, cy}, {}},
        {false, {cx, 0, cx + 3, cy}, {}},
    };
    int nBad = 0;
    for (const Case &c : kCases) {
        std::vector<uint8_t> got(4 * cx * cy, 0xAB), want(got);
        for (int y = c.rcWant.top; y < c.rcWant.bottom; ++y) {
            for (int x = c.rcWant.left; x < c.rcWant.right; ++x) {
                RgbaPixel(pixels[y * cxPitch + x], &want[4 * (size_t)(y * cx + x)]);
            }
        }
        RECT rc = {-1, -1, -1, -1};
        bool bAny = WebRgbaRect(&st, c.bWhole ? NULL : &c.rcAsked, got.data(), &rc);
        bool bWantAny = c.rcWant.right > c.rcWant.left;
        bool bSame = bAny == bWantAny && got == want &&
                     (!bAny || (rc.left == c.rcWant.left && rc.top == c.rcWant.top &&
                                rc.right == c.rcWant.right && rc.bottom == c.rcWant.bottom));
        if (!bSame && nBad++ < 5) {
            printf("  rect (%ld, %ld, %ld, %ld) differs\n", (long)c.rcAsked.left,
                   (long)c.rcAsked.top, (long)c.rcAsked.right, (long)c.rcAsked.bottom);
        }
    }
    printf("rgba rect: %d cases, %d differ\n", (int)(sizeof kCases / sizeof kCases[0]), nBad);
    return nBad;
}

}  // namespace

// The 24-bit row converters of the SIMD back end (the WebAssembly one
// first, then the plain one) against the plain one, at widths 1 to 40 and
// from each byte offset; a build without the SIMD converter fails.
int CheckRows24(void) {
    ROW_FROM_DIB24 paths[8];
    int nPaths = PixelRows24Paths(paths, 8);
    uint32_t seed = 5;
    int nBad = nPaths == 2 ? 0 : 1, nRuns = 0;
    for (int cx = 1; cx <= 40; ++cx) {
        for (int off = 0; off < 4; ++off, ++nRuns) {
            std::vector<BYTE> src((size_t)off + 3 * (size_t)cx);
            for (BYTE &b : src) b = (BYTE)TestRand(&seed);
            std::vector<uint32_t> want((size_t)cx, 0xDEADBEEFu), got(want);
            RowFromDib24Plain(src.data() + off, want.data(), cx);
            paths[0](src.data() + off, got.data(), cx);
            if (got != want && nBad++ < 5) printf("  rows24 %d pixels at %d differ\n", cx, off);
        }
    }
    printf("rows24: %d paths, %d runs, %d differ\n", nPaths, nRuns, nBad);
    return nBad;
}

int main() {
    printf("chosen: %s\n", RippleSimdName());
    int status = 0;
    for (const char *pszSet : kSets) {
        int n = CheckSet(pszSet);
        if (n < 0) printf("%s: missing from this build\n", pszSet);
        if (n != 0) status = 1;
    }
    RippleSimdForce(NULL);
    if (CheckRgba() != 0) status = 1;
    if (CheckRgbaRect() != 0) status = 1;
    if (CheckRows24() != 0) status = 1;
    return status;
}
