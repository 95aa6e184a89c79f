// SPDX-License-Identifier: MIT
#include "headless_surface.h"

#include <string.h>

// Builds what the engine tests run on: a synthetic picture, a window, and a HeadlessSurface that
// joins the two through RippleInit. The picture's generator advances once per pixel in row order,
// so equal sizes and seeds give equal bytes. HeadlessSurface keeps RippleInit's result in nInit
// for the test to check, and its destructor frees the record while the window still exists.
TestPicture MakeTestPicture(int w, int h, uint32_t seed) {
    TestPicture p;
    p.w = w;
    p.h = h;
    p.stride = (w * 3 + 3) & ~3;
    p.bgr.assign((size_t)(p.stride * h), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            BYTE *px = &p.bgr[(size_t)(y * p.stride + 3 * x)];
            px[0] = (BYTE)(((x / 8 + y / 8) % 2) ? 230 : 20);
            px[1] = (BYTE)(x * 255 / (w > 1 ? w - 1 : 1));
            px[2] = (BYTE)((y * 7 + (seed >> 24)) & 0xFF);
        }
    }
    return p;
}

HWND MakeTestWindow(int cx, int cy) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "PellunaTestSurface";
    RegisterClassExA(&wc);  // fails harmlessly once registered
    // WS_POPUPWINDOW brings a border one pixel thick on each side, hence 2 extra per dimension.
    return CreateWindowExA(0, "PellunaTestSurface", "test", WS_POPUPWINDOW | WS_VISIBLE, 0, 0,
                           cx + 2, cy + 2, NULL, NULL, GetModuleHandleA(NULL), NULL);
}

std::vector<BYTE> ReadClient(HWND hwnd, int cy, int nStride) {
    std::vector<BYTE> out((size_t)(nStride * cy), 0);
    HeadlessReadClient(hwnd, out.data(), nStride);
    return out;
}

void RunOnFreshThread(const std::function<void()> &fn) {
    std::thread t(fn);
    t.join();
}

HeadlessSurface::HeadlessSurface(int w, int h, BOOL bWide) : picture(MakeTestPicture(w, h)) {
    hwnd = MakeTestWindow(w, h);
    HBITMAP hbm = HeadlessMakeBitmap(w, h, picture.bgr.data(), picture.stride);
    nInit = RippleInit(&r, hwnd, hbm, 30, bWide);
    DeleteObject(hbm);
}

HeadlessSurface::~HeadlessSurface() {
    RippleFree(&r);
    DestroyWindow(hwnd);
}
