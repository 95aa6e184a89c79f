// SPDX-License-Identifier: MIT
// The cost of one tick's parts on whatever back end this is linked with:
// the wave step, the render, the present (on the web, conversion and
// putImageData onto the canvas) and the whole tick in storm mode, on the
// embedded 320 x 224 picture (or, with --size WxH, that picture repeated to
// the size) made rough by 400 drops. Prints one JSON line of microseconds
// per call, the median of five rounds. --simd NAME runs the engine's NAME
// path instead of the best one the processor or the module has.
//
// The same source is built natively on the headless back end and for the
// browser on the web one, so compare.js can set the two side by side.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "pelluna/ripple.h"
#include "ripple_pass.h"
#include "pelluna/ripple_simd.h"

namespace {

const int kRounds = 5;
const int kCalls = 400;    // per round at 320 x 224; fewer on larger surfaces
const int kMinCalls = 20;  // but never fewer than this
int g_nCalls = kCalls;

RIPPLE g_Ripple;

LRESULT CALLBACK BenchWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, uMsg, wParam, lParam);
}

HWND MakeWindow(LONG nWidth, LONG nHeight) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = BenchWndProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "PellunaTickCost";
    if (!RegisterClassExA(&wc)) return NULL;
    return CreateWindowExA(0, "PellunaTickCost", "tick cost", WS_POPUPWINDOW, 0, 0, nWidth + 2,
                           nHeight + 2, NULL, NULL, wc.hInstance, NULL);
}

// 24-bit top-down rows of a picture: its header and padded rows.
struct ROWS {
    BITMAPINFO bmi;
    std::vector<BYTE> bits;
    size_t cbStride;
};

ROWS ReadRows(HBITMAP hbm, LONG nWidth, LONG nHeight) {
    ROWS r = {};
    r.bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    r.bmi.bmiHeader.biWidth = nWidth;
    r.bmi.bmiHeader.biHeight = -nHeight;
    r.bmi.bmiHeader.biPlanes = 1;
    r.bmi.bmiHeader.biBitCount = 24;
    r.bmi.bmiHeader.biCompression = BI_RGB;
    r.cbStride = ((size_t)nWidth * 3 + 3) & ~(size_t)3;
    r.bits.resize(r.cbStride * (size_t)nHeight);
    HDC hdc = GetDC(NULL);
    GetDIBits(hdc, hbm, 0, (UINT)nHeight, r.bits.data(), &r.bmi, DIB_RGB_COLORS);
    ReleaseDC(NULL, hdc);
    return r;
}

// The embedded picture, repeated across nWidth x nHeight when that is larger.
HBITMAP MakePicture(LONG nWidth, LONG nHeight) {
    HBITMAP hbmVesk = LoadBitmapA(GetModuleHandleA(NULL), "VESK");
    BITMAP bm = {};
    if (!hbmVesk || !GetObjectA(hbmVesk, sizeof(bm), &bm)) return NULL;
    if (nWidth == bm.bmWidth && nHeight == bm.bmHeight) return hbmVesk;
    ROWS in = ReadRows(hbmVesk, bm.bmWidth, bm.bmHeight);
    DeleteObject(hbmVesk);
    ROWS out = in;
    out.bmi.bmiHeader.biWidth = nWidth;
    out.bmi.bmiHeader.biHeight = -nHeight;
    out.cbStride = ((size_t)nWidth * 3 + 3) & ~(size_t)3;
    out.bits.assign(out.cbStride * (size_t)nHeight, 0);
    for (LONG y = 0; y < nHeight; ++y) {
        for (LONG x = 0; x < nWidth; ++x) {
            const BYTE *s =
                &in.bits[(size_t)(y % bm.bmHeight) * in.cbStride + 3 * (size_t)(x % bm.bmWidth)];
            memcpy(&out.bits[(size_t)y * out.cbStride + 3 * (size_t)x], s, 3);
        }
    }
    HDC hdc = GetDC(NULL);
    HBITMAP hbm = CreateCompatibleBitmap(hdc, nWidth, nHeight);
    if (hbm) SetDIBits(hdc, hbm, 0, (UINT)nHeight, out.bits.data(), &out.bmi, DIB_RGB_COLORS);
    ReleaseDC(NULL, hdc);
    return hbm;
}

// Microseconds per call of fn, the median over the rounds. A first round
// is not counted: a browser compiles WebAssembly quickly first and well
// once the code runs often.
template <class Fn>
double Measure(Fn fn) {
    std::vector<double> rounds;
    for (int i = 0; i < g_nCalls; ++i) fn();
    for (int r = 0; r < kRounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < g_nCalls; ++i) fn();
        std::chrono::duration<double, std::micro> d = std::chrono::steady_clock::now() - t0;
        rounds.push_back(d.count() / g_nCalls);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[kRounds / 2];
}

void Roughen(void) {
    for (int i = 0; i < 400; ++i) {
        RippleDrop(&g_Ripple, (i * 73) % g_Ripple.nWidth, (i * 151) % g_Ripple.nHeight, 6, 400);
    }
}

// --simd NAME or --size WxH (3 to 4096 a side).
bool ApplyOption(const char *pszName, const char *pszValue, int *pnWidth, int *pnHeight) {
    if (strcmp(pszName, "--simd") == 0) return RippleSimdForce(pszValue) != FALSE;
    if (strcmp(pszName, "--size") != 0) return false;
    return sscanf(pszValue, "%dx%d", pnWidth, pnHeight) == 2 && *pnWidth >= 3 && *pnHeight >= 3 &&
           *pnWidth <= 4096 && *pnHeight <= 4096;
}

}  // namespace

int main(int argc, char **argv) {
    int nWidth = 320, nHeight = 224;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 == argc || !ApplyOption(argv[i], argv[i + 1], &nWidth, &nHeight)) {
            printf("{\"error\": \"bad option %s\"}\n", argv[i]);
            return 2;
        }
    }
    g_nCalls = kCalls * 320 * 224 / (nWidth * nHeight);
    if (g_nCalls < kMinCalls) g_nCalls = kMinCalls;
    HWND hwnd = MakeWindow(nWidth, nHeight);
    HBITMAP hbm = MakePicture(nWidth, nHeight);
    if (!hwnd || !hbm || RippleInit(&g_Ripple, hwnd, hbm, 30, FALSE) != 0) {
        printf("{\"error\": \"no surface\"}\n");
        return 1;
    }
    DeleteObject(hbm);
    KillTimer(hwnd, (UINT_PTR)&g_Ripple);  // the ticks below are called directly
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, g_Ripple.nWidth + 2, g_Ripple.nHeight + 2,
                 SWP_SHOWWINDOW);
    HDC hdc = GetDC(hwnd);
    Roughen();
    double dStep = Measure([] { RippleStep(&g_Ripple); });
    Roughen();
    double dRender = Measure([] { RippleRender(&g_Ripple); });
    Roughen();
    double dPass = Measure([] { RippleStepRender(&g_Ripple); });
    double dPresent = Measure([hdc] { RipplePresent(&g_Ripple, hdc, TRUE); });
    ReleaseDC(hwnd, hdc);
    // The storm's drops alone, drawn as the storm draws them.
    double dDrops = Measure([] {
        for (int i = 0; i < 250; ++i) {
            UINT x = RippleRandom(&g_Ripple, (UINT)g_Ripple.nWidth - 1u);
            UINT y = RippleRandom(&g_Ripple, (UINT)g_Ripple.nHeight - 1u);
            UINT uSize = RippleRandom(&g_Ripple, 6);
            UINT uStrength = RippleRandom(&g_Ripple, 12);
            RippleDrop(&g_Ripple, (int)x, (int)y, (int)uSize, (int)uStrength);
        }
    });
    RippleSetAuto(&g_Ripple, AUTO_STORM, 250, 6, 12);
    double dTick =
        Measure([hwnd] { RippleTimerProc(hwnd, WM_TIMER, (UINT_PTR)&g_Ripple, GetTickCount()); });
    printf(
        "{\"simd\": \"%s\", \"cells\": %ld, \"step\": %.2f, \"render\": %.2f, \"pass\": %.2f, "
        "\"present\": %.2f, \"drops\": %.2f, "
        "\"tick\": %.2f}\n",
        RippleSimdName(), (long)nWidth * nHeight, dStep, dRender, dPass, dPresent, dDrops, dTick);
    RippleFree(&g_Ripple);
    DestroyWindow(hwnd);
    return 0;
}
