// SPDX-License-Identifier: MIT
// A real surface on the headless platform: a window, a picture, RippleInit.
#ifndef PELLUNA_TESTS_HEADLESS_SURFACE_H
#define PELLUNA_TESTS_HEADLESS_SURFACE_H

#include <stdint.h>

#include <functional>
#include <thread>
#include <vector>

#include "pelluna/headless.h"
#include "pelluna/ripple.h"

// Pixels of a w x h test picture: 24-bit BGR rows top-down, stride bytes each.
struct TestPicture {
    int w = 0, h = 0, stride = 0;
    std::vector<BYTE> bgr;
    const BYTE *At(int x, int y) const { return &bgr[(size_t)(y * stride + 3 * x)]; }
};

// Detailed, colourful and deterministic: stripes, a gradient and noise.
TestPicture MakeTestPicture(int w, int h, uint32_t seed = 1);

// Creates a bordered popup window whose client area is cx x cy.
HWND MakeTestWindow(int cx, int cy);

// The client pixels of hwnd (cy rows) as 24-bit rows, nStride bytes each.
std::vector<BYTE> ReadClient(HWND hwnd, int cy, int nStride);

// Runs fn on a new thread, so the engine's per-thread generator starts at 1.
void RunOnFreshThread(const std::function<void()> &fn);

struct HeadlessSurface {
    TestPicture picture;
    HWND hwnd = NULL;
    RIPPLE r = {};
    int nInit = -1;  // RippleInit's result

    HeadlessSurface(int w, int h, BOOL bWide = FALSE);
    ~HeadlessSurface();
    LONG Cur(int x, int y) const { return r.pCurHeights[y * r.nWidth + x]; }
};

#endif  // PELLUNA_TESTS_HEADLESS_SURFACE_H
