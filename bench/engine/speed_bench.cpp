// SPDX-License-Identifier: MIT
// Step + render per tick against the plain port, side by side in one run:
// flat, storm and large-offset water at three sizes and both kernels, each
// instruction set forced in turn, row bands on several threads, and the
// memory bound: the tick's bytes streamed alone. Both sides hand the frame
// to the same frame bitmap and take the same drops, between the timed passes.
#include <stdint.h>

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "band_pool.h"
#include "pelluna/headless.h"
#include "headless_surface.h"
#include "plain_ripple.h"
#include "pelluna/ripple.h"
#include "ripple_pass.h"
#include "pelluna/ripple_simd.h"

namespace {

enum Water { kFlat, kStorm, kLarge };

// Drops for one tick: the demo's storm density (one drop per 287 cells);
// large-offset water has drops ten times as high and twice as wide.
template <typename DropFn>
void TickDrops(Water water, int w, int h, uint32_t *pSeed, DropFn drop) {
    if (water == kFlat) return;
    int n = (int)((int64_t)w * h / 287);
    for (int i = 0; i < n; ++i) {
        auto next = [&](uint32_t bound) {
            *pSeed = *pSeed * 1664525u + 1013904223u;
            return (int)((*pSeed >> 8) % bound);
        };
        int x = next((uint32_t)w), y = next((uint32_t)h);
        int size = water == kStorm ? next(6) : next(12);
        int strength = water == kStorm ? next(12) : next(120);
        drop(x, y, size, strength);
    }
}

// The disc of a drop, as the plain port's own code.
void PlainDrop(PlainRipple *p, int x, int y, int size, int strength) {
    int r = size >> 1;
    int ry = p->bWide ? r >> 1 : r;
    for (int j = y - ry; j <= y + ry; ++j) {
        for (int i = x - r; i <= x + r; ++i) {
            if (i < 0 || j < 0 || i >= p->w || j >= p->h) continue;
            if ((i - x) * (i - x) + (j - y) * (j - y) <= r * r)
                p->cur[(size_t)(j * p->w + i)] = strength;
        }
    }
}

// A running surface in the headless platform, and the plain port's copy.
struct Surface {
    HWND hwnd = NULL;
    RIPPLE r = {};
    PlainRipple plain;
    Water water;
    uint32_t seed = 12345;
    Surface(int w, int h, Water waterKind, bool bWide) : plain(w, h, bWide), water(waterKind) {
        HeadlessReset(8192, 8192);
        hwnd = MakeTestWindow(w, h);
        for (size_t i = 0; i < plain.src.size(); ++i) plain.src[i] = (BYTE)(i * 31 + i / 977);
        plain.dst = plain.src;
        HBITMAP hbm = HeadlessMakeBitmap(w, h, plain.src.data(), plain.stride);
        RippleInit(&r, hwnd, hbm, 30, bWide);
        DeleteObject(hbm);
        for (int i = 0; i < 40; ++i) Tick();  // waves everywhere
        plain.cur.assign(r.pCurHeights, r.pCurHeights + w * h);
        plain.old.assign(r.pOldHeights, r.pOldHeights + w * h);
    }
    ~Surface() {
        RippleFree(&r);
        DestroyWindow(hwnd);
    }
    void Drops() {
        TickDrops(water, r.nWidth, r.nHeight, &seed, [&](int x, int y, int size, int strength) {
            RippleDrop(&r, x, y, size, strength);
        });
    }
    void Tick() {
        Drops();
        RippleStepRender(&r);
    }
    void PlainDrops() {
        TickDrops(water, plain.w, plain.h, &seed, [&](int x, int y, int size, int strength) {
            PlainDrop(&plain, x, y, size, strength);
        });
    }
    // The plain port's step and render, handed to the same frame bitmap.
    void PlainPass() {
        PlainStep(&plain);
        PlainRender(&plain);
        SetDIBits(r.hdcMem, r.hbmFrame, 0, (UINT)plain.h, plain.dst.data(), &r.bmi, DIB_RGB_COLORS);
    }
};

void Report(benchmark::State &state, int w, int h) {
    double cells = (double)w * h * (double)state.iterations();
    state.counters["ns/cell"] =
        benchmark::Counter(cells / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Times pass() alone: the tick's drops run between the timed passes. They
// cost both sides alike and are neither step nor render.
template <typename DropsFn, typename PassFn>
void TimePasses(benchmark::State &state, const Surface &s, DropsFn drops, PassFn pass) {
    for (auto _ : state) {
        if (s.water != kFlat) {
            state.PauseTiming();
            drops();
            state.ResumeTiming();
        }
        pass();
    }
}

// The engine's passes on s, each after the tick's drops.
void TimeEngine(benchmark::State &state, Surface &s) {
    TimePasses(
        state, s, [&] { s.Drops(); }, [&] { RippleStepRender(&s.r); });
}

void BM_Plain(benchmark::State &state) {
    int w = (int)state.range(0), h = (int)state.range(1);
    Surface s(w, h, (Water)state.range(2), state.range(3) != 0);
    TimePasses(
        state, s, [&] { s.PlainDrops(); }, [&] { s.PlainPass(); });
    Report(state, w, h);
}

void BM_Pelluna(benchmark::State &state) {
    int w = (int)state.range(0), h = (int)state.range(1);
    Surface s(w, h, (Water)state.range(2), state.range(3) != 0);
    TimeEngine(state, s);
    Report(state, w, h);
}

// Storm water on each instruction set; sets this processor lacks are skipped.
const char *const kSets[] = {"scalar", "sse2", "avx2", "avx512"};

void BM_Set(benchmark::State &state) {
    int w = (int)state.range(0), h = (int)state.range(1);
    const char *pszSet = kSets[state.range(2)];
    if (!RippleSimdForce(pszSet)) {
        state.SkipWithError("not on this processor");
        return;
    }
    Surface s(w, h, kStorm, false);
    state.SetLabel(pszSet);
    TimeEngine(state, s);
    RippleSimdForce(NULL);
    Report(state, w, h);
}

// Storm water in row bands on n threads: the step and render alone; with
// handover 0 the frame bitmap is detached, so the hand-over drops out too.
void BM_Threads(benchmark::State &state) {
    int w = (int)state.range(0), h = (int)state.range(1);
    Surface s(w, h, kStorm, false);
    BandPool pool((unsigned)state.range(2));
    pool.Attach(&s.r);
    HBITMAP hbmFrame = s.r.hbmFrame;
    if (state.range(3) == 0) s.r.hbmFrame = NULL;
    TimeEngine(state, s);
    s.r.hbmFrame = hbmFrame;
    RippleSetBandRunner(&s.r, NULL, NULL, 0);
    Report(state, w, h);
}

// The bytes a tick moves at the least, streamed with next to no arithmetic
// over buffers of the surface's sizes: per cell the current height read (4),
// the previous one read and written (8), the still pixel read (4), the frame
// pixel read and written (6) and, for the hand-over, read again (3) into a
// 32-bit bitmap pixel written whole (4, plus 4 the cache reads before it
// writes). Plain loops the compiler vectorises; every value written changes.
struct STREAMS {
    size_t cells, stride;
    std::vector<uint32_t> cur, old, still, bitmap;
    std::vector<uint32_t> frame;  // the 24-bit rows, as words
    STREAMS(int w, int h)
        : cells((size_t)w * (size_t)h),
          stride(((size_t)w * 3 + 3) / 4),
          cur(cells, 1),
          old(cells, 2),
          still(cells, 3),
          bitmap(cells, 4),
          frame(stride * (size_t)h, 5) {}
};

void StreamTick(STREAMS *p, size_t w, size_t h, uint32_t add) {
    for (size_t y = 0; y < h; ++y) {
        uint32_t *o = &p->old[y * w];
        const uint32_t *c = &p->cur[y * w], *s = &p->still[y * w];
        for (size_t x = 0; x < w; ++x) o[x] += c[x] ^ s[x];
        uint32_t *f = &p->frame[y * p->stride];
        for (size_t x = 0; x < p->stride; ++x) f[x] += add;
    }
    for (size_t y = 0; y < h; ++y) {
        const uint32_t *f = &p->frame[y * p->stride];
        uint32_t sum = 0;
        for (size_t x = 0; x < p->stride; ++x) sum ^= f[x];
        uint32_t *d = &p->bitmap[y * w];
        for (size_t x = 0; x < w; ++x) d[x] = sum + (uint32_t)x;
    }
    benchmark::DoNotOptimize(p->bitmap.data());
    benchmark::ClobberMemory();
}

const double kTickBytesPerCell = 4 + 8 + 4 + 6 + 3 + 8;

void BM_MemoryBound(benchmark::State &state) {
    int w = (int)state.range(0), h = (int)state.range(1);
    STREAMS streams(w, h);
    uint32_t add = 1;
    for (auto _ : state) StreamTick(&streams, (size_t)w, (size_t)h, add++);
    Report(state, w, h);
    state.SetBytesProcessed((int64_t)((double)state.iterations() * kTickBytesPerCell * w * h));
}

// One surface size, every water and kernel. Both sides time the same ticks,
// the same number from the same start: large-offset water changes as it runs
// (its samples leave the picture within some 200 ticks), so a time budget
// would let the faster side run on into other water.
template <int W, int H, int Ticks>
void Size(benchmark::internal::Benchmark *b) {
    for (int water : {kFlat, kStorm, kLarge})
        for (int wide : {0, 1}) b->Args({W, H, water, wide});
    b->ArgNames({"w", "h", "water", "wide"})->Unit(benchmark::kMicrosecond)->Iterations(Ticks);
}

// The surface sizes each instruction set and the memory bound run at.
const int kSizes[][2] = {{320, 224}, {640, 448}, {1280, 720}, {1920, 1080}, {3840, 2160}};

void EachSize(benchmark::internal::Benchmark *b) {
    for (const auto &wh : kSizes) b->Args({wh[0], wh[1]});
}

void EachSizeAndSet(benchmark::internal::Benchmark *b) {
    for (const auto &wh : kSizes)
        for (int set = 0; set < 4; ++set) b->Args({wh[0], wh[1], set});
}

BENCHMARK(BM_MemoryBound)->Apply(EachSize)->ArgNames({"w", "h"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Plain)->Apply(Size<320, 224, 200>);
BENCHMARK(BM_Plain)->Apply(Size<1920, 1080, 12>);
BENCHMARK(BM_Plain)->Apply(Size<3840, 2160, 4>);
BENCHMARK(BM_Pelluna)->Apply(Size<320, 224, 200>);
BENCHMARK(BM_Pelluna)->Apply(Size<1920, 1080, 12>);
BENCHMARK(BM_Pelluna)->Apply(Size<3840, 2160, 4>);
BENCHMARK(BM_Set)->Apply(EachSizeAndSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Threads)
    ->ArgsProduct({{1920}, {1080}, {1, 2, 4}, {0, 1}})
    ->ArgsProduct({{3840}, {2160}, {1, 2, 4}, {0, 1}})
    ->ArgNames({"w", "h", "threads", "handover"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
