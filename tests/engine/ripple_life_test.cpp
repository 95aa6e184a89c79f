// SPDX-License-Identifier: MIT
// Building and releasing surfaces: sizes, the first frame, every failure path.
#include <string.h>

#include <gtest/gtest.h>

#include "headless_surface.h"

namespace {

// Builds surfaces with RippleInit, makes chosen steps of the build fail, and compares the
// platform's live counts of GDI objects, heap blocks and timers before and after. Live takes the
// snapshot, once the window and bitmap exist or before a scoped HeadlessSurface, so a difference
// points to the surface; AllReleased inspects the record itself. Other tests look at the first
// frame, the timer and RipplePresent.
struct LiveCounts {
    unsigned gdi, heap, timers;
    bool operator==(const LiveCounts &o) const {
        return gdi == o.gdi && heap == o.heap && timers == o.timers;
    }
};
LiveCounts Live() {
    return {HeadlessLiveGdiObjects(), HeadlessLiveHeapBlocks(), HeadlessLiveTimers()};
}
// GoogleTest finds this by argument-dependent lookup to print the counts when a comparison fails,
// so it has to stay in the namespace of LiveCounts.
void PrintTo(const LiveCounts &c, std::ostream *os) {
    *os << "{gdi " << c.gdi << ", heap " << c.heap << ", timers " << c.timers << "}";
}

// hwnd and dwFlags are left out, as a refused record still carries them.
bool AllReleased(const RIPPLE &r) {
    return !r.hdcMem && !r.hbmFrame && !r.pSrcBits && !r.pDstBits && !r.pCurHeights &&
           !r.pOldHeights && !r.pStillPixels;
}

class RippleLife : public ::testing::Test {
protected:
    void SetUp() override { HeadlessReset(1024, 768); }
};

TEST_F(RippleLife, StrideRoundsRowsUpToFourBytes) {
    // 321 * 3 = 963 bytes go up to 964 and 9 go up to 12, while 960 is already a multiple of four.
    // The last case, 3 x 3, is also the smallest size accepted.
    const struct { int w, stride; } kCases[] = {{320, 960}, {321, 964}, {5, 16}, {3, 12}};
    for (const auto &c : kCases) {
        HeadlessSurface s(c.w, 3);
        ASSERT_EQ(s.nInit, 0);
        EXPECT_EQ(s.r.nStride, c.stride) << c.w;
    }
}

TEST_F(RippleLife, TooSmallPicturesAreRefusedBeforeAnyResource) {
    const struct { int w, h; } kCases[] = {{2, 5}, {5, 2}, {1, 1}, {2, 2}};
    for (const auto &c : kCases) {
        HWND hwnd = MakeTestWindow(10, 10);
        TestPicture p = MakeTestPicture(c.w, c.h);
        HBITMAP hbm = HeadlessMakeBitmap(c.w, c.h, p.bgr.data(), p.stride);
        LiveCounts before = Live();
        RIPPLE r = {};
        EXPECT_EQ(RippleInit(&r, hwnd, hbm, 30, TRUE), 1);
        EXPECT_EQ(Live(), before) << c.w << "x" << c.h;
        EXPECT_EQ(r.hwnd, hwnd);
        // The window and the wide flag are recorded even on refusal, but the surface is not marked
        // active.
        EXPECT_EQ(r.dwFlags, RF_WIDE);
        EXPECT_TRUE(AllReleased(r));
        RippleFree(&r);
        DeleteObject(hbm);
        DestroyWindow(hwnd);
    }
    RIPPLE r = {};
    EXPECT_EQ(RippleInit(&r, NULL, NULL, 30, FALSE), 1);  // no picture at all
}

TEST_F(RippleLife, FreshSurfaceHoldsPictureFirstFrameAndATimer) {
    HeadlessSurface s(7, 5);
    ASSERT_EQ(s.nInit, 0);
    const RIPPLE &r = s.r;
    EXPECT_EQ(r.dwFlags, RF_ACTIVE | RF_RENDERED);
    EXPECT_EQ(HeadlessLiveTimers(), 1u);
    EXPECT_EQ(HeadlessTimerPeriod(s.hwnd, (UINT_PTR)&s.r), 30u);  // the record is the id
    // The OR is zero only when both maps hold zero in the cell.
    for (int i = 0; i < 35; ++i) EXPECT_EQ(r.pCurHeights[i] | r.pOldHeights[i], 0);
    EXPECT_EQ(r.bmi.bmiHeader.biSize, 40u);
    EXPECT_EQ(r.bmi.bmiHeader.biWidth, 7);
    // A negative height marks the DIB as top-down, so row 0 comes first in memory.
    EXPECT_EQ(r.bmi.bmiHeader.biHeight, -5);
    EXPECT_EQ(r.bmi.bmiHeader.biBitCount, 24);
    std::vector<BYTE> client = ReadClient(s.hwnd, 5, r.nStride);
    for (int y = 0; y < 5; ++y) {
        // Compares 7 * 3 = 21 bytes; the 3 bytes of padding up to the stride of 24 carry no
        // pixels.
        EXPECT_EQ(memcmp(r.pSrcBits + y * r.nStride, s.picture.At(0, y), 21), 0) << "row " << y;
        EXPECT_EQ(memcmp(client.data() + y * r.nStride, r.pDstBits + y * r.nStride, 21), 0);
        for (int x = 0; x < 7; ++x) {
            const BYTE *d = r.pDstBits + y * r.nStride + 3 * x;
            bool ring = x == 0 || y == 0 || x == 6 || y == 4;
            for (int k = 0; k < 3; ++k) {
                int expected = s.picture.At(x, y)[k];
                // A flat map shifts no sample, so the interior is the smoothed picture, with
                // weight 4 for the centre and 3 for each neighbour out of 16, and the ring is the
                // picture itself.
                if (!ring) {
                    expected = (4 * s.picture.At(x, y)[k] +
                                3 * (s.picture.At(x - 1, y)[k] + s.picture.At(x + 1, y)[k] +
                                     s.picture.At(x, y - 1)[k] + s.picture.At(x, y + 1)[k])) >>
                               4;
                }
                EXPECT_EQ(d[k], expected) << x << "," << y;
            }
        }
    }
}

TEST_F(RippleLife, EveryFailureReleasesEverythingAndStartsNoTimer) {
    // Each row fails the nth heap allocation or the nth CreateCompatibleDC, and 0 leaves that kind
    // alone. The numbers follow the order in which RippleInit allocates, so a change of that order
    // calls for new labels.
    const struct {
        const char *what;
        unsigned nHeap, nDC;
    } kCases[] = {{"current map", 1, 0},  {"previous map", 2, 0}, {"source pixels", 3, 0},
                  {"frame pixels", 4, 0}, {"still frame", 5, 0},  {"memory DC", 0, 1}};
    for (const auto &c : kCases) {
        HWND hwnd = MakeTestWindow(16, 16);
        TestPicture p = MakeTestPicture(16, 16);
        HBITMAP hbm = HeadlessMakeBitmap(16, 16, p.bgr.data(), p.stride);
        LiveCounts before = Live();
        HeadlessFailHeapAlloc(c.nHeap);
        HeadlessFailCreateCompatibleDC(c.nDC);
        RIPPLE r = {};
        EXPECT_EQ(RippleInit(&r, hwnd, hbm, 30, FALSE), 1) << c.what;
        EXPECT_TRUE(AllReleased(r)) << c.what;
        EXPECT_EQ(Live(), before) << c.what;
        RippleFree(&r);  // and again: harmless
        EXPECT_EQ(Live(), before) << c.what;
        // Disarmed so that no pending failure reaches a later test.
        HeadlessFailHeapAlloc(0);
        HeadlessFailCreateCompatibleDC(0);
        DeleteObject(hbm);
        DestroyWindow(hwnd);
    }
}

TEST_F(RippleLife, TimerRunsAtThePeriodGiven) {
    HWND hwnd = MakeTestWindow(8, 8);
    TestPicture p = MakeTestPicture(8, 8);
    HBITMAP hbm = HeadlessMakeBitmap(8, 8, p.bgr.data(), p.stride);
    RIPPLE r = {};
    ASSERT_EQ(RippleInit(&r, hwnd, hbm, 45, FALSE), 0);
    EXPECT_EQ(HeadlessTimerPeriod(hwnd, (UINT_PTR)&r), 45u);
    RippleFree(&r);
    // Period 0 means there is no such timer. The window is still alive, so it was RippleFree that
    // ended it.
    EXPECT_EQ(HeadlessTimerPeriod(hwnd, (UINT_PTR)&r), 0u);
    DeleteObject(hbm);
    DestroyWindow(hwnd);
}

// The picture's memory DC is taken for a moment and its failure ignored: the
// pixels read are then undefined, but the surface runs and leaks nothing.
TEST_F(RippleLife, FailedPictureDcStillBuildsARunningSurface) {
    LiveCounts before = Live();
    // The first DC is the surface's memory DC, as in the failure table above; the second is the
    // picture's.
    HeadlessFailCreateCompatibleDC(2);
    {
        HeadlessSurface s(8, 8);
        EXPECT_EQ(s.nInit, 0);
        EXPECT_EQ(HeadlessLiveTimers(), 1u);
        EXPECT_TRUE(HeadlessRunTicks(2));
    }
    EXPECT_EQ(Live(), before);
}

TEST_F(RippleLife, FreeReleasesOnceAndIsSafeToRepeat) {
    LiveCounts before = Live();
    {
        HeadlessSurface s(9, 9);
        ASSERT_EQ(s.nInit, 0);
        RippleFree(&s.r);
        EXPECT_TRUE(AllReleased(s.r));
        EXPECT_EQ(HeadlessLiveTimers(), 0u);
        EXPECT_EQ(s.r.dwFlags, RF_ACTIVE | RF_RENDERED);  // left as it was
        // The second release; the destructor at the end of the scope makes a third.
        RippleFree(&s.r);
    }
    EXPECT_EQ(Live(), before);
    RIPPLE zero = {};
    RippleFree(&zero);
    EXPECT_EQ(Live(), before);
}

TEST_F(RippleLife, UnforcedPresentNeedsARenderedFrame) {
    HeadlessSurface s(8, 6);
    ASSERT_EQ(s.nInit, 0);
    std::vector<BYTE> shown = ReadClient(s.hwnd, 6, s.r.nStride);
    // A new frame in the bitmap that no render has announced.
    s.r.dwFlags &= ~RF_RENDERED;
    memset(s.r.pDstBits, 0x11, (size_t)(s.r.nStride * 6));
    SetDIBits(s.r.hdcMem, s.r.hbmFrame, 0, 6, s.r.pDstBits, &s.r.bmi, DIB_RGB_COLORS);
    HDC hdc = GetDC(s.hwnd);
    // With RF_RENDERED cleared, the unforced call must leave the old pixels on screen; TRUE in the
    // later call overrides the flag.
    RipplePresent(&s.r, hdc, FALSE);
    EXPECT_EQ(ReadClient(s.hwnd, 6, s.r.nStride), shown);
    RipplePresent(&s.r, hdc, TRUE);
    EXPECT_EQ(ReadClient(s.hwnd, 6, s.r.nStride)[0], 0x11);
    ReleaseDC(s.hwnd, hdc);
}

}  // namespace
