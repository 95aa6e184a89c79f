// SPDX-License-Identifier: MIT
// The web back end's RGBA converter with WebAssembly SIMD against the
// scalar pixel, on random words (the unused byte set too) at lengths 0 to
// 37 and offsets 0 to 3, and a window's rectangle as RGBA.
#include <stdint.h>

#include <string>
#include <vector>

#include "check_groups.h"
#include "surface_fixture.h"
#include "web_rgba.h"
#include "window_state.h"

namespace {

// The whole destination buffer is compared, not just the n converted pixels, so a converter that
// writes past its last pixel fails here as well.
void CheckRgba(void) {
    uint32_t seed = 7;
    // The furthest word read is src[3 + 37 - 1], index 39, so 41 words cover every length and
    // offset.
    std::vector<uint32_t> src(41);
    for (auto &v : src) v = TestRand(&seed);
    int nCases = 0;
    std::string sFirst;
    for (int n = 0; n <= 37; ++n) {
        for (int off = 0; off < 4; ++off, ++nCases) {
            // got starts as a copy of want, so bytes from 4 * n on must still be 0xAB in both;
            // with n = 0 that is the entire buffer.
            std::vector<uint8_t> want(4 * 41 + 4, 0xAB), got(want);
            for (int i = 0; i < n; ++i) RgbaPixel(src[off + i], &want[4 * (size_t)i]);
            WebToRgbaWasm128(src.data() + off, got.data(), n);
            if (got != want && sFirst.empty()) {
                sFirst = std::to_string(n) + " pixels at " + std::to_string(off);
            }
        }
    }
    CheckasmResult("wasm128", nCases, sFirst);
}

// Clipped to the client, rows read cxPitch apart and written cxClient
// apart, nothing outside the rectangle touched.
void CheckRgbaRect(void) {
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
    // The second row is cut to the client on the left and at the bottom: (-2, 1, 3, 9) becomes (0,
    // 1, 3, 4). The third has no width, and the fourth starts at the right edge, so clipping
    // leaves nothing.
    const Case kCases[] = {
        {true, {}, {0, 0, cx, cy}},
        {false, {-2, 1, 3, 9}, {0, 1, 3, cy}},
        {false, {4, 0, 4, cy}, {}},
        {false, {cx, 0, cx + 3, cy}, {}},
    };
    std::string sFirst;
    for (const Case &c : kCases) {
        std::vector<uint8_t> got(4 * cx * cy, 0xAB), want(got);
        for (int y = c.rcWant.top; y < c.rcWant.bottom; ++y) {
            for (int x = c.rcWant.left; x < c.rcWant.right; ++x) {
                // The two strides differ: pixel (2, 1) is read from word 1 * 7 + 2 = 9 and written
                // at byte 4 * (1 * 5 + 2) = 28.
                RgbaPixel(pixels[y * cxPitch + x], &want[4 * (size_t)(y * cx + x)]);
            }
        }
        RECT rc = {-1, -1, -1, -1};
        bool bAny = WebRgbaRect(&st, c.bWhole ? NULL : &c.rcAsked, got.data(), &rc);
        bool bWantAny = c.rcWant.right > c.rcWant.left;
        // rc counts only when something was converted; for an empty result its content is left
        // open, but got must be untouched.
        bool bSame = bAny == bWantAny && got == want &&
                     (!bAny || (rc.left == c.rcWant.left && rc.top == c.rcWant.top &&
                                rc.right == c.rcWant.right && rc.bottom == c.rcWant.bottom));
        if (!bSame && sFirst.empty()) {
            sFirst = "rectangle (" + std::to_string(c.rcAsked.left) + ", " +
                     std::to_string(c.rcAsked.top) + ", " + std::to_string(c.rcAsked.right) + ", " +
                     std::to_string(c.rcAsked.bottom) + ")";
        }
    }
    CheckasmResult("rect", (int)(sizeof kCases / sizeof kCases[0]), sFirst);
}

void Check(void) {
    CheckRgba();
    CheckRgbaRect();
}

void Bench(void) {
    const int n = 1920;
    std::vector<uint32_t> src(n, 0x00123456u);
    std::vector<uint8_t> dst(4 * (size_t)n);
    // The scalar loop is timed first because the group's first path becomes the reference for the
    // printed ratios.
    CheckasmTime("pixel", n, "pixel", [&] {
        for (int i = 0; i < n; ++i) RgbaPixel(src[i], &dst[4 * (size_t)i]);
    });
    CheckasmTime("wasm128", n, "pixel", [&] { WebToRgbaWasm128(src.data(), dst.data(), n); });
}

}  // namespace

const CHECKASM_GROUP g_CheckWebRgba = {"rgba", Check, Bench};
