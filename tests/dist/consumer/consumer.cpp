// SPDX-License-Identifier: MIT
// A program of another project: one ripple surface on the headless
// platform, driven by hand. Prints what it saw; exit code 0 only if the
// drop moved the water, the frame shows it and everything was released.
#include <stdint.h>
#include <stdio.h>

#include <vector>

#include <pelluna/headless.h>
#include <pelluna/ripple.h>

namespace {

const int kWidth = 24;
const int kHeight = 16;

uint32_t Fnv1a(const BYTE *p, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

HWND MakeWindow(void) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "Consumer";
    if (!RegisterClassExA(&wc)) return NULL;
    return CreateWindowExA(0, "Consumer", "consumer", WS_POPUPWINDOW, 0, 0, kWidth + 2, kHeight + 2,
                           NULL, NULL, wc.hInstance, NULL);
}

// A checkerboard with gradients, so any displacement shows.
HBITMAP MakePicture(void) {
    const int nStride = (kWidth * 3 + 3) & ~3;
    std::vector<BYTE> bgr((size_t)(nStride * kHeight), 0);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            BYTE *px = &bgr[(size_t)(y * nStride + 3 * x)];
            px[0] = (BYTE)(((x / 4 + y / 4) % 2) ? 220 : 30);
            px[1] = (BYTE)(x * 10);
            px[2] = (BYTE)(y * 15);
        }
    }
    return HeadlessMakeBitmap(kWidth, kHeight, bgr.data(), nStride);
}

}  // namespace

int main(void) {
    HeadlessReset(640, 480);
    HWND hwnd = MakeWindow();
    HBITMAP hbmPicture = MakePicture();
    static RIPPLE ripple;  // zero-filled, as the engine wants it
    if (hwnd == NULL || hbmPicture == NULL ||
        RippleInit(&ripple, hwnd, hbmPicture, 30, FALSE) != 0) {
        puts("init failed");
        return 1;
    }
    DeleteObject(hbmPicture);
    RippleRender(&ripple);  // still water: the smoothed picture
    const size_t cbFrame = (size_t)(ripple.nStride * ripple.nHeight);
    std::vector<BYTE> still(ripple.pDstBits, ripple.pDstBits + cbFrame);

    // Heights are pixel offsets: a gentle drop keeps them inside the picture.
    RippleDrop(&ripple, kWidth / 2, kHeight / 2, 8, 6);
    for (int i = 0; i < 4; ++i) RippleStep(&ripple);
    RippleRender(&ripple);

    long long nEnergy = 0;
    for (LONG i = 0; i < ripple.nWidth * ripple.nHeight; ++i) {
        LONG n = ripple.pCurHeights[i];
        nEnergy += n < 0 ? -(long long)n : n;
    }
    int nChanged = 0;
    for (size_t i = 0; i < cbFrame; ++i) nChanged += ripple.pDstBits[i] != still[i];
    printf("size %ldx%ld energy %lld changed %d frame %08x\n", (long)ripple.nWidth,
           (long)ripple.nHeight, nEnergy, nChanged, (unsigned)Fnv1a(ripple.pDstBits, cbFrame));

    RippleFree(&ripple);
    DestroyWindow(hwnd);
    unsigned nLeft = HeadlessLiveGdiObjects() + HeadlessLiveHeapBlocks() + HeadlessLiveTimers();
    printf("left %u\n", nLeft);
    return nEnergy > 0 && nChanged > 0 && nLeft == 0 ? 0 : 1;
}
