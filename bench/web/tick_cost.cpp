// The cost of one tick's parts on whatever back end this is linked with:
// the wave step, the render, the present (on the web, conversion and
// putImageData onto the canvas) and the whole tick in storm mode, on the
// embedded 320 x 224 picture made rough by 400 drops. Prints one JSON line
// of microseconds per call, the median of five rounds. --simd NAME runs the
// engine's NAME path instead of the best one the processor has.
//
// The same source is built natively on the headless back end and for the
// browser on the web one, so compare.js can set the two side by side.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "ripple.h"
#include "ripple_simd.h"

namespace {

const int kRounds = 5;
const int kCalls = 400;  // per round

RIPPLE g_Ripple;

LRESULT CALLBACK BenchWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, uMsg, wParam, lParam);
}

HWND MakeWindow(void) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = BenchWndProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "PellunaTickCost";
    if (!RegisterClassExA(&wc)) return NULL;
    return CreateWindowExA(0, "PellunaTickCost", "tick cost", WS_POPUPWINDOW, 0, 0, 322, 226, NULL,
                           NULL, wc.hInstance, NULL);
}

// Microseconds per call of fn, the median over the rounds. A first round
// is not counted: a browser compiles WebAssembly quickly first and well
// once the code runs often.
template <class Fn>
double Measure(Fn fn) {
    std::vector<double> rounds;
    for (int i = 0; i < kCalls; ++i) fn();
    for (int r = 0; r < kRounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i) fn();
        std::chrono::duration<double, std::micro> d = std::chrono::steady_clock::now() - t0;
        rounds.push_back(d.count() / kCalls);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[kRounds / 2];
}

void Roughen(void) {
    for (int i = 0; i < 400; ++i) {
        RippleDrop(&g_Ripple, (i * 73) % g_Ripple.nWidth, (i * 151) % g_Ripple.nHeight, 6, 400);
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && strcmp(argv[1], "--simd") == 0 && !RippleSimdForce(argv[2])) {
        printf("{\"error\": \"no such path\"}\n");
        return 2;
    }
    HWND hwnd = MakeWindow();
    HBITMAP hbm = LoadBitmapA(GetModuleHandleA(NULL), "VESK");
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
    double dPresent = Measure([hdc] { RipplePresent(&g_Ripple, hdc, TRUE); });
    ReleaseDC(hwnd, hdc);
    RippleSetAuto(&g_Ripple, AUTO_STORM, 250, 6, 12);
    double dTick =
        Measure([hwnd] { RippleTimerProc(hwnd, WM_TIMER, (UINT_PTR)&g_Ripple, GetTickCount()); });
    printf(
        "{\"simd\": \"%s\", \"step\": %.2f, \"render\": %.2f, \"present\": %.2f, \"tick\": %.2f}\n",
        RippleSimdName(), dStep, dRender, dPresent, dTick);
    RippleFree(&g_Ripple);
    DestroyWindow(hwnd);
    return 0;
}
