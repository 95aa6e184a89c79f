// SPDX-License-Identifier: MIT
// Why a tick inside the running window costs more than in a benchmark loop:
// the demo's rain tick (step, render, SetDIBits, BitBlt onto the window) on
// the headless back end, run back to back and with a 30 ms gap before each
// tick spent in four ways: sleeping (the window's case), spinning (the core
// stays awake, its caches warm), spinning over a large buffer (awake, caches
// cold) and sleeping after that buffer (both). Prints, per way, the median
// and the 10th and 90th percentile of the tick's processor time (this
// thread's clock) and wall time, in microseconds. As in the SDL2 window,
// the client pixels live in memory of small pages (there: the X server's
// shared image), rows 322 pixels apart.
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "pelluna/ripple.h"
#include "window_state.h"

namespace {

RIPPLE g_Ripple;
HWND g_hwnd;
std::vector<unsigned char> g_Evict(64u << 20);

LRESULT CALLBACK BenchWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, uMsg, wParam, lParam);
}

double Now(clockid_t id) {
    timespec ts;
    clock_gettime(id, &ts);
    return (double)ts.tv_sec * 1e6 + (double)ts.tv_nsec / 1e3;
}

void Sleep30(void) {
    timespec ts = {0, 30 * 1000 * 1000};
    nanosleep(&ts, NULL);
}

void Spin30(void) {
    double t0 = Now(CLOCK_MONOTONIC);
    while (Now(CLOCK_MONOTONIC) - t0 < 30000) {
    }
}

void Evict(void) {
    for (size_t i = 0; i < g_Evict.size(); i += 64) g_Evict[i] = (unsigned char)(g_Evict[i] + 1);
}

void Tick(void) { RippleTimerProc(g_hwnd, WM_TIMER, (UINT_PTR)&g_Ripple, GetTickCount()); }

struct WAY {
    const char *pszName;
    void (*pfnGap)(void);
};

void None(void) {}
void EvictSpin(void) {
    Evict();
    Spin30();
}
void EvictSleep(void) {
    Evict();
    Sleep30();
}

const WAY kWays[] = {{"back to back", None},
                     {"sleep 30 ms", Sleep30},
                     {"spin 30 ms", Spin30},
                     {"evict + spin", EvictSpin},
                     {"evict + sleep", EvictSleep}};
const int kWays_ = sizeof(kWays) / sizeof(kWays[0]);

double Pct(std::vector<double> v, int p) {
    std::sort(v.begin(), v.end());
    return v[v.size() * p / 100];
}

}  // namespace

int main(int argc, char **argv) {
    int nTicks = argc > 1 ? (int)strtol(argv[1], NULL, 10) : 60;
    int nRounds = argc > 2 ? (int)strtol(argv[2], NULL, 10) : 3;
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = BenchWndProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "PellunaColdTick";
    RegisterClassExA(&wc);
    g_hwnd = CreateWindowExA(0, "PellunaColdTick", "", WS_POPUPWINDOW, 0, 0, 322, 226, NULL, NULL,
                             wc.hInstance, NULL);
    HBITMAP hbm = LoadBitmapA(GetModuleHandleA(NULL), "VESK");
    if (!g_hwnd || !hbm || RippleInit(&g_Ripple, g_hwnd, hbm, 30, FALSE) != 0) return 1;
    DeleteObject(hbm);
    KillTimer(g_hwnd, (UINT_PTR)&g_Ripple);
    SetWindowPos(g_hwnd, HWND_TOPMOST, 0, 0, g_Ripple.nWidth + 2, g_Ripple.nHeight + 2,
                 SWP_SHOWWINDOW);
    // The window's image: the client inside a one-pixel border, small pages.
    const int cxPitch = g_Ripple.nWidth + 2;
    size_t cbImage = (size_t)cxPitch * (size_t)(g_Ripple.nHeight + 2) * 4;
    void *pImage = mmap(NULL, cbImage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pImage == MAP_FAILED) return 1;
    madvise(pImage, cbImage, MADV_NOHUGEPAGE);
    if (!PlatformWindowMovePixels(g_hwnd, (uint32_t *)pImage + cxPitch + 1, cxPitch)) return 1;
    RippleSetAuto(&g_Ripple, AUTO_RAIN, 4, 6, 500);
    for (int i = 0; i < 1000; ++i) Tick();  // rain's steady state
    std::vector<double> cpu[kWays_], wall[kWays_];
    for (int r = 0; r < nRounds; ++r) {
        for (int w = 0; w < kWays_; ++w) {
            for (int i = 0; i < nTicks; ++i) {
                kWays[w].pfnGap();
                double c0 = Now(CLOCK_THREAD_CPUTIME_ID), t0 = Now(CLOCK_MONOTONIC);
                Tick();
                cpu[w].push_back(Now(CLOCK_THREAD_CPUTIME_ID) - c0);
                wall[w].push_back(Now(CLOCK_MONOTONIC) - t0);
            }
        }
    }
    printf("%-14s %22s %22s\n", "gap", "cpu us p10/p50/p90", "wall us p10/p50/p90");
    for (int w = 0; w < kWays_; ++w) {
        printf("%-14s %6.0f %6.0f %6.0f   %6.0f %6.0f %6.0f\n", kWays[w].pszName, Pct(cpu[w], 10),
               Pct(cpu[w], 50), Pct(cpu[w], 90), Pct(wall[w], 10), Pct(wall[w], 50),
               Pct(wall[w], 90));
    }
    RippleFree(&g_Ripple);
    PlatformWindowMovePixels(g_hwnd, NULL, 0);
    DestroyWindow(g_hwnd);
    munmap(pImage, cbImage);
    return 0;
}
