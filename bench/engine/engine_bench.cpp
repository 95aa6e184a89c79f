// SPDX-License-Identifier: MIT
// Per-frame cost of the engine: the step in both kernels, the render with its
// hand-over to the frame bitmap, and a whole tick as the timer runs it.
#include <string.h>

#include <vector>

#include <benchmark/benchmark.h>

#include "pelluna/headless.h"
#include "pelluna/ripple.h"

namespace {

// A headless window and a ripple surface already in motion. Each benchmark builds one before its
// loop, so set-up stays out of the timing.
struct BenchSurface {
    HWND hwnd = NULL;
    RIPPLE r = {};
    BenchSurface(int w, int h, BOOL bWide) {
        HeadlessReset(4096, 4096);
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "PellunaBench";
        RegisterClassExA(&wc);
        hwnd = CreateWindowExA(0, "PellunaBench", "", WS_POPUPWINDOW | WS_VISIBLE, 0, 0, w + 2,
                               h + 2, NULL, NULL, NULL, NULL);
        // Rows are padded to a multiple of 4 bytes: a width of 321 needs 963 and takes 964.
        int stride = (w * 3 + 3) & ~3;
        std::vector<BYTE> px((size_t)stride * (size_t)h);
        // A fixed formula, so that runs on one size get the same picture.
        for (size_t i = 0; i < px.size(); ++i) px[i] = (BYTE)(i * 31 + i / 977);
        HBITMAP hbm = HeadlessMakeBitmap(w, h, px.data(), stride);
        RippleInit(&r, hwnd, hbm, 30, bWide);
        DeleteObject(hbm);
        // Waves everywhere, as after a few seconds of storm.
        for (int i = 0; i < 400; ++i) RippleDrop(&r, (i * 7919) % w, (i * 104729) % h, 6, 300);
        // Lets the drops spread into waves before timing starts.
        for (int i = 0; i < 20; ++i) RippleStep(&r);
    }
    // Frees the surface while its window still exists, in the order the shell's Close uses.
    ~BenchSurface() {
        RippleFree(&r);
        DestroyWindow(hwnd);
    }
};

// Counts cells as items, so that items per second compares across surface sizes.
void SetCells(benchmark::State &state, int w, int h) {
    state.SetItemsProcessed(state.iterations() * (int64_t)w * h);
    state.counters["frames/s"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

void BM_Step(benchmark::State &state) {
    int w = (int)state.range(0), h = (int)state.range(1);
    BenchSurface s(w, h, (BOOL)state.range(2));
    for (auto _ : state) {
        RippleStep(&s.r);
        // Cell (1, 1), the first one off the border; reading it keeps the step's result in use.
        benchmark::DoNotOptimize(s.r.pCurHeights[w + 1]);
    }
    SetCells(state, w, h);
}

void BM_Render(benchmark::State &state) {
    int w = (int)state.range(0), h = (int)state.range(1);
    BenchSurface s(w, h, FALSE);
    for (auto _ : state) {
        // No step runs in between, so each pass renders the same heights.
        RippleRender(&s.r);
        benchmark::DoNotOptimize(s.r.pDstBits[0]);
    }
    SetCells(state, w, h);
}

void BM_Tick(benchmark::State &state) {
    int w = (int)state.range(0), h = (int)state.range(1);
    BenchSurface s(w, h, FALSE);
    // The shell's storm preset, unscaled: 250 drops per tick at 1920 x 1080 too, about 29 times
    // sparser there than at 320 x 224.
    RippleSetAuto(&s.r, AUTO_STORM, 250, 6, 12);
    // Called directly with the record's address as timer id, so no wait for the 30 ms period is
    // measured.
    for (auto _ : state) RippleTimerProc(s.hwnd, WM_TIMER, (UINT_PTR)&s.r, 0);
    SetCells(state, w, h);
}

// The third argument is bWide; the other two benchmarks fix it at FALSE.
BENCHMARK(BM_Step)
    ->Args({320, 224, 0})
    ->Args({320, 224, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1});
BENCHMARK(BM_Render)->Args({320, 224})->Args({1920, 1080});
BENCHMARK(BM_Tick)->Args({320, 224})->Args({1920, 1080});

}  // namespace
