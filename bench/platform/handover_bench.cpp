// SPDX-License-Identifier: MIT
// The frame's way from a 24-bit DIB to the window: SetDIBits into a
// screen-format bitmap, then BitBlt onto the window's client. Each call is
// measured through the Win32 functions and, beside it, as the plain row
// loop it replaces (the plain 24-bit conversion; a row copy presenting the
// whole frame), so one run gives the ratio.
#include <string.h>

#include <vector>

#include <benchmark/benchmark.h>

#include "pelluna/headless.h"
#include "pixel_rows.h"
#include "pelluna/win32.h"

namespace {

// What changes between two frames: everything (storm), a 64 x 64 patch
// (rain), or nothing (water at rest).
enum Change { kAll, kPatch, kNone };

// Sets up what a benchmark needs before its timed loop: a visible window, a memory DC with the
// frame's bitmap selected, and two 24-bit frames that differ as the Change argument asks. The
// plain buffers hold w * h packed 32-bit pixels and stand in for the bitmap and the window in the
// row loops.
struct Handover {
    int w, h;
    int nStride;
    HWND hwnd = NULL;
    HDC hdcWindow = NULL, hdcMem = NULL;
    HBITMAP hbmFrame = NULL;
    BITMAPINFO bmi = {};
    std::vector<BYTE> frames[2];  // 24-bit top-down DIBs, shown in turn
    std::vector<uint32_t> plainBitmap, plainWindow;
    int iFrame = 0;

    // A DIB row is padded to a multiple of four bytes, so nStride rounds cx * 3 up: 320 pixels
    // give 960 bytes with no padding, 321 give 963 and a stride of 964.
    Handover(int cx, int cy, Change change) : w(cx), h(cy), nStride((cx * 3 + 3) & ~3) {
        HeadlessReset(4096, 4096);
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "PellunaHandover";
        RegisterClassExA(&wc);
        // The popup's one-pixel border takes a pixel on each side, so the outer size is two larger
        // to leave a client of exactly w x h.
        hwnd = CreateWindowExA(0, "PellunaHandover", "", WS_POPUPWINDOW | WS_VISIBLE, 0, 0, w + 2,
                               h + 2, NULL, NULL, NULL, NULL);
        hdcWindow = GetDC(hwnd);
        hdcMem = CreateCompatibleDC(hdcWindow);
        hbmFrame = CreateCompatibleBitmap(hdcWindow, w, h);
        SelectObject(hdcMem, hbmFrame);
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        // The negative height marks the DIB as top-down, so row 0 in memory is the top row, as in
        // the plain loops.
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 24;
        bmi.bmiHeader.biCompression = BI_RGB;
        for (std::vector<BYTE> &f : frames) f.resize((size_t)nStride * (size_t)h);
        // The i / 977 term shifts the pattern by one every 977 bytes, so it does not simply repeat
        // every 256.
        for (size_t i = 0; i < frames[0].size(); ++i) frames[0][i] = (BYTE)(i * 31 + i / 977);
        frames[1] = frames[0];
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w * 3; ++x) {
                // Here x counts bytes, not pixels. Starting at byte w puts the patch a third of
                // the way across: at 1920 wide that is pixel 640, and 64 * 3 bytes reach pixel
                // 703. Flipping one bit guarantees that a touched byte differs between the frames.
                bool bPatch = x >= w && x < w + 64 * 3 && y >= h / 3 && y < h / 3 + 64;
                if (change == kAll || (change == kPatch && bPatch))
                    frames[1][(size_t)y * (size_t)nStride + (size_t)x] ^= 0x40;
            }
        }
        plainBitmap.resize((size_t)w * (size_t)h);
        plainWindow.resize((size_t)w * (size_t)h);
    }
    ~Handover() {
        // The DC goes first, because a bitmap cannot be deleted while it is selected into a DC.
        // Likewise the window's DC is released while the window still exists.
        DeleteDC(hdcMem);
        DeleteObject(hbmFrame);
        ReleaseDC(hwnd, hdcWindow);
        DestroyWindow(hwnd);
    }
    // Flips the index before reading it, so the first call returns frames[1] and later calls
    // alternate. The pointer stays owned by this object.
    const BYTE *NextFrame(void) {
        iFrame ^= 1;
        return frames[iFrame].data();
    }
};

// Reports throughput in pixels. It is called after the loop, when the iteration count is final,
// and widens to 64 bits before multiplying.
void SetPixels(benchmark::State &state, const Handover &s) {
    state.SetItemsProcessed(state.iterations() * (int64_t)s.w * s.h);
}

void BM_SetDIBits(benchmark::State &state) {
    Handover s((int)state.range(0), (int)state.range(1), kAll);
    for (auto _ : state) {
        // Passing the other frame on each iteration means the source differs from what the bitmap
        // received last time.
        SetDIBits(s.hdcMem, s.hbmFrame, 0, (UINT)s.h, s.NextFrame(), &s.bmi, DIB_RGB_COLORS);
    }
    SetPixels(state, s);
}

// The frame's rows through one 24-bit converter, without SetDIBits around it.
void ConvertRows(benchmark::State &state, ROW_FROM_DIB24 pfn) {
    Handover s((int)state.range(0), (int)state.range(1), kAll);
    for (auto _ : state) {
        const BYTE *pRow = s.NextFrame();
        // The source advances by the padded stride, the target by the packed width, so the two row
        // offsets have to be kept apart.
        for (int y = 0; y < s.h; ++y, pRow += s.nStride)
            pfn(pRow, &s.plainBitmap[(size_t)y * (size_t)s.w], s.w);
        // Makes the buffer count as used; otherwise the compiler could drop stores that nothing
        // reads.
        benchmark::DoNotOptimize(s.plainBitmap.data());
    }
    SetPixels(state, s);
}

// The baseline for BM_SetDIBits: same frames and sizes, with only the row conversion in the loop.
void BM_SetDIBitsPlainRows(benchmark::State &state) { ConvertRows(state, RowFromDib24Plain); }

// One converter the processor can run (third argument: its place in
// PixelRows24Paths, fastest first).
void BM_SetDIBitsRowsByPath(benchmark::State &state) {
    ROW_FROM_DIB24 paths[8];
    int nPaths = PixelRows24Paths(paths, 8);
    // SizesAndPaths registers places 0 to 2 whatever the processor offers. With two converters,
    // place 2 is skipped here, and the return keeps the unset entry paths[2] from being called.
    if (state.range(2) >= nPaths) {
        state.SkipWithError("this processor has no such converter");
        return;
    }
    ConvertRows(state, paths[state.range(2)]);
}

void BM_BitBlt(benchmark::State &state) {
    Handover s((int)state.range(0), (int)state.range(1), (Change)state.range(2));
    // Both frames in turn, converted once: only the copy is measured.
    HBITMAP hbmOther = CreateCompatibleBitmap(s.hdcWindow, s.w, s.h);
    // A second DC keeps each bitmap selected in its own, so the timed loop switches frames by
    // picking a DC and needs no SelectObject.
    HDC hdcOther = CreateCompatibleDC(s.hdcWindow);
    SelectObject(hdcOther, hbmOther);
    SetDIBits(s.hdcMem, s.hbmFrame, 0, (UINT)s.h, s.frames[0].data(), &s.bmi, DIB_RGB_COLORS);
    SetDIBits(hdcOther, hbmOther, 0, (UINT)s.h, s.frames[1].data(), &s.bmi, DIB_RGB_COLORS);
    HDC hdcFrames[2] = {s.hdcMem, hdcOther};
    int i = 0;
    for (auto _ : state) {
        // The first blit shows frame 1. With kNone the two bitmaps are separate objects holding
        // equal pixels.
        i ^= 1;
        BitBlt(s.hdcWindow, 0, 0, s.w, s.h, hdcFrames[i], 0, 0, SRCCOPY);
    }
    SetPixels(state, s);
    // These are freed before s is destroyed, and the DC again before the bitmap it holds.
    DeleteDC(hdcOther);
    DeleteObject(hbmOther);
}

// The copy as it was: every row, the whole frame presented.
void BM_BitBltPlainRows(benchmark::State &state) {
    Handover s((int)state.range(0), (int)state.range(1), kAll);
    // Copying plainBitmap only gives both buffers their size; the loop below fills them with
    // converted pixels before timing starts.
    std::vector<uint32_t> frames[2] = {s.plainBitmap, s.plainBitmap};
    const size_t cb = (size_t)s.w * sizeof(uint32_t);
    for (int k = 0; k < 2; ++k) {
        for (int y = 0; y < s.h; ++y) {
            RowFromDib24Plain(&s.frames[k][(size_t)y * (size_t)s.nStride],
                              &frames[k][(size_t)y * (size_t)s.w], s.w);
        }
    }
    int i = 0;
    for (auto _ : state) {
        i ^= 1;
        for (int y = 0; y < s.h; ++y)
            memmove(&s.plainWindow[(size_t)y * (size_t)s.w], &frames[i][(size_t)y * (size_t)s.w],
                    cb);
        benchmark::DoNotOptimize(s.plainWindow.data());
    }
    SetPixels(state, s);
}

// The whole hand-over of a tick: SetDIBits then BitBlt.
void BM_Handover(benchmark::State &state) {
    Handover s((int)state.range(0), (int)state.range(1), (Change)state.range(2));
    for (auto _ : state) {
        // The conversion has to come first, since BitBlt reads the bitmap that SetDIBits has just
        // filled.
        SetDIBits(s.hdcMem, s.hbmFrame, 0, (UINT)s.h, s.NextFrame(), &s.bmi, DIB_RGB_COLORS);
        BitBlt(s.hdcWindow, 0, 0, s.w, s.h, s.hdcMem, 0, 0, SRCCOPY);
    }
    SetPixels(state, s);
}

// Converts the whole frame before copying any row, matching the order of the two calls in
// BM_Handover instead of merging them into one pass.
void BM_HandoverPlainRows(benchmark::State &state) {
    Handover s((int)state.range(0), (int)state.range(1), kAll);
    const size_t cb = (size_t)s.w * sizeof(uint32_t);
    for (auto _ : state) {
        const BYTE *pRow = s.NextFrame();
        for (int y = 0; y < s.h; ++y, pRow += s.nStride)
            RowFromDib24Plain(pRow, &s.plainBitmap[(size_t)y * (size_t)s.w], s.w);
        for (int y = 0; y < s.h; ++y)
            memmove(&s.plainWindow[(size_t)y * (size_t)s.w],
                    &s.plainBitmap[(size_t)y * (size_t)s.w], cb);
        benchmark::DoNotOptimize(s.plainWindow.data());
    }
    SetPixels(state, s);
}

// Each pair is the width and height that the benchmarks read back as range(0) and range(1).
void Sizes(benchmark::internal::Benchmark *b) { b->Args({320, 224})->Args({1920, 1080}); }
void SizesAndPaths(benchmark::internal::Benchmark *b) {
    for (int i = 0; i < 3; ++i) b->Args({320, 224, i})->Args({1920, 1080, i});
}
// The enum value travels as a plain integer in range(2), and the benchmark casts it back to
// Change.
void SizesAndChanges(benchmark::internal::Benchmark *b) {
    for (int change : {kAll, kPatch, kNone}) {
        b->Args({320, 224, change})->Args({1920, 1080, change});
    }
}

// Each plain-row benchmark covers the same two sizes as the call it is compared with. The plain
// ones take no Change argument, since their work is the same however much of the frame differs.
BENCHMARK(BM_SetDIBits)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetDIBitsPlainRows)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetDIBitsRowsByPath)->Apply(SizesAndPaths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BitBlt)->Apply(SizesAndChanges)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BitBltPlainRows)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Handover)->Apply(SizesAndChanges)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandoverPlainRows)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

}  // namespace
