// SPDX-License-Identifier: MIT
// BitBlt: plain copies clipped to both surfaces, and copies onto windows.
#include "platform_fixture.h"

namespace {

const int kDst = 6;  // destination is kDst x kDst
const int kSrcW = 4, kSrcH = 3;

uint32_t Src(int x, int y) { return 0x00100000u * (uint32_t)(x + 1) + 0x100u * (uint32_t)(y + 1); }
uint32_t Dst(int x, int y) { return 0x7F0000u + (uint32_t)(x * 10 + y); }

struct BlitCase {
    int x, y, cx, cy, x1, y1;
};

std::ostream &operator<<(std::ostream &os, const BlitCase &c) {
    return os << "(" << c.x << "," << c.y << ") " << c.cx << "x" << c.cy << " from (" << c.x1 << ","
              << c.y1 << ")";
}

class BlitTest : public PlatformTest, public ::testing::WithParamInterface<BlitCase> {};

// Brute force: a destination pixel takes the source pixel if it lies in the
// asked rectangle and its source pixel exists.
std::vector<uint32_t> ExpectedBlit(const BlitCase &c) {
    std::vector<uint32_t> v;
    for (int y = 0; y < kDst; ++y) {
        for (int x = 0; x < kDst; ++x) {
            int sx = x - c.x + c.x1, sy = y - c.y + c.y1;
            bool bIn = x >= c.x && x < (int64_t)c.x + c.cx && y >= c.y && y < (int64_t)c.y + c.cy &&
                       sx >= 0 && sx < kSrcW && sy >= 0 && sy < kSrcH;
            v.push_back(bIn ? Src(sx, sy) : Dst(x, y));
        }
    }
    return v;
}

TEST_P(BlitTest, CopiesWhatBothSurfacesCover) {
    const BlitCase &c = GetParam();
    HBITMAP hbmSrc = MakePatternBitmap(kSrcW, kSrcH, Src);
    HBITMAP hbmDst = MakePatternBitmap(kDst, kDst, Dst);
    HDC hdcSrc = CreateCompatibleDC(NULL), hdcDst = CreateCompatibleDC(NULL);
    HGDIOBJ hOldSrc = SelectObject(hdcSrc, hbmSrc), hOldDst = SelectObject(hdcDst, hbmDst);
    EXPECT_TRUE(BitBlt(hdcDst, c.x, c.y, c.cx, c.cy, hdcSrc, c.x1, c.y1, SRCCOPY));
    SelectObject(hdcSrc, hOldSrc);
    SelectObject(hdcDst, hOldDst);
    EXPECT_EQ(ExpectedBlit(c), ReadBitmap(hbmDst, kDst, kDst));
    DeleteDC(hdcSrc);
    DeleteDC(hdcDst);
    DeleteObject(hbmSrc);
    DeleteObject(hbmDst);
}

INSTANTIATE_TEST_SUITE_P(
    Rects, BlitTest,
    ::testing::Values(BlitCase{0, 0, 4, 3, 0, 0},    // whole source at the origin
                      BlitCase{1, 2, 2, 1, 1, 1},    // inner part
                      BlitCase{4, 4, 9, 9, 0, 0},    // runs off the destination
                      BlitCase{-2, -1, 9, 9, 0, 0},  // starts before the destination
                      BlitCase{0, 0, 6, 6, -1, -2},  // starts before the source
                      BlitCase{0, 0, 6, 6, 2, 1},    // runs off the source
                      BlitCase{2, 2, 0, 3, 0, 0},    // empty
                      BlitCase{0, 0, 6, 6, 10, 0},   // source entirely outside
                      BlitCase{100, 0, 6, 6, 0, 0},  // destination entirely outside
                      BlitCase{INT32_MAX - 1, 0, 5, 5, 0, 0}));

using BlitRules = PlatformTest;

// A negative extent covers the pixels from the corner back, the corner
// included, on both sides: each case copies what its positive twin does.
TEST_F(BlitRules, NegativeExtentsReachBackFromTheCorner) {
    const struct {
        BlitCase negative, positive;
    } kTwins[] = {
        {{3, 1, -2, 2, 2, 0}, {2, 1, 2, 2, 1, 0}},
        {{3, 3, -2, -2, 2, 2}, {2, 2, 2, 2, 1, 1}},
        {{0, 0, -3, 2, 0, 0}, {-2, 0, 3, 2, -2, 0}},               // clipped on both sides
        {{5, 5, INT32_MIN, INT32_MIN, 0, 0}, {5, 5, 1, 1, 0, 0}},  // no overflow
    };
    HBITMAP hbmSrc = MakePatternBitmap(kSrcW, kSrcH, Src);
    HDC hdcSrc = CreateCompatibleDC(NULL), hdcDst = CreateCompatibleDC(NULL);
    HGDIOBJ hOldSrc = SelectObject(hdcSrc, hbmSrc);
    for (const auto &t : kTwins) {
        std::vector<uint32_t> results[2];
        for (int i = 0; i < 2; ++i) {
            const BlitCase &c = i == 0 ? t.negative : t.positive;
            HBITMAP hbmDst = MakePatternBitmap(kDst, kDst, Dst);
            HGDIOBJ hOld = SelectObject(hdcDst, hbmDst);
            EXPECT_TRUE(BitBlt(hdcDst, c.x, c.y, c.cx, c.cy, hdcSrc, c.x1, c.y1, SRCCOPY)) << c;
            SelectObject(hdcDst, hOld);
            results[i] = ReadBitmap(hbmDst, kDst, kDst);
            DeleteObject(hbmDst);
        }
        EXPECT_EQ(results[1], results[0]) << t.negative;
    }
    SelectObject(hdcSrc, hOldSrc);
    DeleteDC(hdcSrc);
    DeleteDC(hdcDst);
    DeleteObject(hbmSrc);
}

// The stand-in's screen shows nothing of its own: copying from it gives black.
TEST_F(BlitRules, CopyFromTheScreenGivesBlack) {
    HBITMAP hbmDst = MakePatternBitmap(kDst, kDst, Dst);
    HDC hdcScreen = GetDC(NULL), hdcDst = CreateCompatibleDC(NULL);
    HGDIOBJ hOld = SelectObject(hdcDst, hbmDst);
    EXPECT_TRUE(BitBlt(hdcDst, 1, 1, 2, 2, hdcScreen, 0, 0, SRCCOPY));
    SelectObject(hdcDst, hOld);
    std::vector<uint32_t> px = ReadBitmap(hbmDst, kDst, kDst);
    for (int y = 0; y < kDst; ++y) {
        for (int x = 0; x < kDst; ++x) {
            bool bCopied = x >= 1 && x < 3 && y >= 1 && y < 3;
            EXPECT_EQ(bCopied ? 0u : Dst(x, y), px[(size_t)(y * kDst + x)]) << x << "," << y;
        }
    }
    DeleteDC(hdcDst);
    ReleaseDC(NULL, hdcScreen);
    DeleteObject(hbmDst);
}

TEST_F(BlitRules, OnlySourceCopyIsDone) {
    HDC hdcA = CreateCompatibleDC(NULL), hdcB = CreateCompatibleDC(NULL);
    EXPECT_FALSE(BitBlt(hdcA, 0, 0, 1, 1, hdcB, 0, 0, 0x00EE0086));  // SRCPAINT
    EXPECT_FALSE(BitBlt(hdcA, 0, 0, 1, 1, NULL, 0, 0, SRCCOPY));
    DeleteDC(hdcB);
    EXPECT_FALSE(BitBlt(hdcA, 0, 0, 1, 1, hdcB, 0, 0, SRCCOPY));  // deleted source
    DeleteDC(hdcA);
}

TEST_F(BlitRules, WindowDcCopiesOntoTheClientAndPaintDcKeepsToTheUpdate) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, 6, 5);  // client 4 x 3
    ASSERT_NE(nullptr, hwnd);
    Pump();  // first paint: erased white
    HBITMAP hbm = MakePatternBitmap(kSrcW, kSrcH, Src);
    HDC hdcMem = CreateCompatibleDC(NULL);
    HGDIOBJ hOld = SelectObject(hdcMem, hbm);

    RECT rc = {1, 1, 3, 2};
    InvalidateRect(hwnd, &rc, FALSE);
    PAINTSTRUCT ps;
    HDC hdcPaint = BeginPaint(hwnd, &ps);
    EXPECT_EQ(1, ps.rcPaint.left);
    EXPECT_EQ(2, ps.rcPaint.bottom);
    EXPECT_TRUE(BitBlt(hdcPaint, 0, 0, kSrcW, kSrcH, hdcMem, 0, 0, SRCCOPY));
    EndPaint(hwnd, &ps);
    std::vector<uint32_t> px = ReadClient(hwnd);
    for (int y = 0; y < kSrcH; ++y) {
        for (int x = 0; x < kSrcW; ++x) {
            bool bInUpdate = x >= 1 && x < 3 && y == 1;
            EXPECT_EQ(bInUpdate ? Src(x, y) : 0x00FFFFFFu, px[(size_t)(y * kSrcW + x)]);
        }
    }

    HDC hdcWindow = GetDC(hwnd);
    EXPECT_EQ(nullptr, SelectObject(hdcWindow, hbm));  // bitmaps go into memory DCs only
    EXPECT_TRUE(BitBlt(hdcWindow, 0, 0, kSrcW, kSrcH, hdcMem, 0, 0, SRCCOPY));
    EXPECT_EQ(1, ReleaseDC(hwnd, hdcWindow));
    px = ReadClient(hwnd);
    for (int i = 0; i < kSrcW * kSrcH; ++i) EXPECT_EQ(Src(i % kSrcW, i / kSrcW), px[(size_t)i]);

    HDC hdcScreen = GetDC(NULL);  // drawing there is discarded
    EXPECT_TRUE(BitBlt(hdcScreen, 0, 0, kSrcW, kSrcH, hdcMem, 0, 0, SRCCOPY));
    EXPECT_EQ(1, ReleaseDC(NULL, hdcScreen));

    SelectObject(hdcMem, hOld);
    DeleteDC(hdcMem);
    DeleteObject(hbm);
    DestroyWindow(hwnd);
}

// A copy onto a window changes the same pixels as always, but only the
// bounds of the pixels whose value changed go to the screen, and nothing
// when none did. Copies into memory bitmaps present nothing.
TEST_F(BlitRules, CopyOntoAWindowPresentsOnlyThePixelsThatChanged) {
    const int w = 70, h = 5;  // wider than one compare block
    HWND hwnd = MakeWindow(WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, w + 2, h + 2);
    ASSERT_NE(nullptr, hwnd);
    Pump();
    uint32_t uMark = 0;
    auto pattern = [&](int x, int y) {
        bool bMarked = (x == 3 && y == 1) || (x == 66 && y == 3);
        return (uint32_t)(x * 7 + y) ^ (bMarked ? uMark : 0u);
    };
    HBITMAP hbm = MakePatternBitmap(w, h, pattern);
    HDC hdcMem = CreateCompatibleDC(NULL);
    HGDIOBJ hOld = SelectObject(hdcMem, hbm);
    HDC hdc = GetDC(hwnd);
    struct Step {
        uint32_t uMark;
        unsigned nNewPresents;
        RECT rc;
    };
    const Step steps[] = {
        {0, 1, {0, 0, w, h}},      // everything differs from the white background
        {0, 0, {0, 0, w, h}},      // the same frame again: nothing to send
        {0x10, 1, {3, 1, 67, 4}},  // two pixels changed: their bounding rectangle
        {0x10, 0, {3, 1, 67, 4}},
    };
    for (const Step &step : steps) {
        uMark = step.uMark;
        HBITMAP hbmFrame = MakePatternBitmap(w, h, pattern);
        HDC hdcFrame = CreateCompatibleDC(NULL);
        HGDIOBJ hOldFrame = SelectObject(hdcFrame, hbmFrame);
        unsigned nBefore = HeadlessPresents(NULL, NULL);
        EXPECT_TRUE(BitBlt(hdcMem, 0, 0, w, h, hdcFrame, 0, 0, SRCCOPY));
        EXPECT_EQ(nBefore, HeadlessPresents(NULL, NULL));  // memory bitmaps are not shown
        EXPECT_TRUE(BitBlt(hdc, 0, 0, w, h, hdcMem, 0, 0, SRCCOPY));
        HWND hwndShown = NULL;
        RECT rc = {};
        EXPECT_EQ(nBefore + step.nNewPresents, HeadlessPresents(&hwndShown, &rc));
        if (step.nNewPresents) {
            EXPECT_EQ(hwnd, hwndShown);
            EXPECT_EQ(step.rc.left, rc.left);
            EXPECT_EQ(step.rc.top, rc.top);
            EXPECT_EQ(step.rc.right, rc.right);
            EXPECT_EQ(step.rc.bottom, rc.bottom);
        }
        EXPECT_EQ(ReadBitmap(hbmFrame, w, h), ReadClient(hwnd));
        SelectObject(hdcFrame, hOldFrame);
        DeleteDC(hdcFrame);
        DeleteObject(hbmFrame);
    }
    ReleaseDC(hwnd, hdc);
    SelectObject(hdcMem, hOld);
    DeleteDC(hdcMem);
    DeleteObject(hbm);
    DestroyWindow(hwnd);
}

TEST_F(BlitRules, DcOfADestroyedWindowDrawsNothingAndStillReleases) {
    HWND hwnd = MakeWindow(WS_POPUP, 0, 0, 4, 4);
    HDC hdcWindow = GetDC(hwnd);
    HDC hdcMem = CreateCompatibleDC(hdcWindow);
    DestroyWindow(hwnd);
    EXPECT_TRUE(BitBlt(hdcWindow, 0, 0, 4, 4, hdcMem, 0, 0, SRCCOPY));
    EXPECT_EQ(0, DeleteDC(hdcWindow));  // a window DC goes back through ReleaseDC
    EXPECT_EQ(1, ReleaseDC(hwnd, hdcWindow));
    DeleteDC(hdcMem);
}

}  // namespace
