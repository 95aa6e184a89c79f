// SPDX-License-Identifier: MIT
// GetDIBits / SetDIBits conversions between the screen format and BI_RGB rows.
#include <string.h>

#include <algorithm>

#include "platform_fixture.h"

namespace {

uint32_t Pattern(int x, int y) {
    return (uint32_t)(0x11 * x + 3) | ((uint32_t)(0x20 + y) << 8) |
           ((uint32_t)(0xF0 - x - y) << 16);
}

BITMAPINFO Info(int w, int h, int nBits) {
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = (WORD)nBits;
    bmi.bmiHeader.biCompression = BI_RGB;
    return bmi;
}

struct DibCase {
    int w;
    int h;
    int nBits;
    bool bTopDown;
    size_t cbStride;  // expected bytes per row
};

std::ostream &operator<<(std::ostream &os, const DibCase &c) {
    return os << c.w << "x" << c.h << " " << c.nBits << " bits "
              << (c.bTopDown ? "top-down" : "bottom-up");
}

class DibTest : public PlatformTest, public ::testing::WithParamInterface<DibCase> {};

// The expected DIB image of the pattern: row i of the buffer is bitmap row
// i (top-down) or h - 1 - i (bottom-up); padding bytes are fill.
std::vector<BYTE> ExpectedDib(const DibCase &c, BYTE fill) {
    std::vector<BYTE> v(c.cbStride * (size_t)c.h, fill);
    for (int i = 0; i < c.h; ++i) {
        int y = c.bTopDown ? i : c.h - 1 - i;
        BYTE *q = &v[c.cbStride * (size_t)i];
        for (int x = 0; x < c.w; ++x, q += c.nBits / 8) {
            uint32_t p = Pattern(x, y);
            q[0] = (BYTE)p;
            q[1] = (BYTE)(p >> 8);
            q[2] = (BYTE)(p >> 16);
            if (c.nBits == 32) q[3] = 0;
        }
    }
    return v;
}

TEST_P(DibTest, GetDIBitsWritesRowsInTheAskedLayout) {
    const DibCase &c = GetParam();
    HBITMAP hbm = MakePatternBitmap(c.w, c.h, Pattern);
    HDC hdc = CreateCompatibleDC(NULL);
    BITMAPINFO bmi = Info(c.w, c.bTopDown ? -c.h : c.h, c.nBits);
    std::vector<BYTE> buf(c.cbStride * (size_t)c.h, 0xEE);
    EXPECT_EQ(c.h, GetDIBits(hdc, hbm, 0, (UINT)c.h, buf.data(), &bmi, DIB_RGB_COLORS));
    EXPECT_EQ(ExpectedDib(c, 0), buf);  // the padding is written as zeros
    DeleteDC(hdc);
    DeleteObject(hbm);
}

TEST_P(DibTest, SetDIBitsReadsRowsInTheGivenLayout) {
    const DibCase &c = GetParam();
    HBITMAP hbm = MakePatternBitmap(c.w, c.h, [](int, int) { return 0u; });
    BITMAPINFO bmi = Info(c.w, c.bTopDown ? -c.h : c.h, c.nBits);
    std::vector<BYTE> dib = ExpectedDib(c, 0x77);
    // A 32-bit DIB's fourth byte is kept, and a 32-bit read gives it back.
    uint32_t uFourth = c.nBits == 32 ? 0x99000000u : 0;
    if (c.nBits == 32) {
        for (size_t i = 3; i < dib.size(); i += 4) dib[i] = 0x99;
    }
    EXPECT_EQ(c.h, SetDIBits(NULL, hbm, 0, (UINT)c.h, dib.data(), &bmi, DIB_RGB_COLORS));
    std::vector<uint32_t> px = ReadBitmap(hbm, c.w, c.h);
    for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
            ASSERT_EQ(Pattern(x, y) | uFourth, px[(size_t)(y * c.w + x)]) << x << "," << y;
        }
    }
    DeleteObject(hbm);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DibTest,
                         ::testing::Values(DibCase{1, 1, 24, true, 4}, DibCase{1, 3, 24, false, 4},
                                           DibCase{2, 2, 24, true, 8}, DibCase{3, 2, 24, false, 12},
                                           DibCase{4, 3, 24, true, 12},
                                           DibCase{5, 3, 24, false, 16},
                                           DibCase{5, 2, 32, true, 20},
                                           DibCase{3, 4, 32, false, 12}));

using DibLimits = PlatformTest;

// The fourth byte travels with the pixel through BitBlt; a 24-bit write
// clears it; onto a monochrome bitmap only the exact background colour
// (white, fourth byte 0) stays white.
TEST_F(DibLimits, TheFourthByteTravelsWithThePixel) {
    const BYTE kDib[] = {0x11, 0x22, 0x33, 0x7F, 0xFF, 0xFF, 0xFF, 0x80, 0xFF, 0xFF, 0xFF, 0x00};
    HBITMAP hbm = MakePatternBitmap(3, 1, [](int, int) { return 0u; });
    HBITMAP hbmCopy = MakePatternBitmap(3, 1, [](int, int) { return 0u; });
    HDC hdc = CreateCompatibleDC(NULL), hdcCopy = CreateCompatibleDC(NULL);
    HBITMAP hbmMono = CreateCompatibleBitmap(hdcCopy, 3, 1);
    BITMAPINFO bmi = Info(3, 1, 32);
    ASSERT_EQ(1, SetDIBits(NULL, hbm, 0, 1, kDib, &bmi, DIB_RGB_COLORS));
    const std::vector<uint32_t> want = {0x7F332211u, 0x80FFFFFFu, 0x00FFFFFFu};
    EXPECT_EQ(want, ReadBitmap(hbm, 3, 1));
    HGDIOBJ hOld = SelectObject(hdc, hbm);
    HGDIOBJ hOldCopy = SelectObject(hdcCopy, hbmCopy);
    BitBlt(hdcCopy, 0, 0, 3, 1, hdc, 0, 0, SRCCOPY);
    SelectObject(hdcCopy, hbmMono);
    BitBlt(hdcCopy, 0, 0, 3, 1, hdc, 0, 0, SRCCOPY);
    SelectObject(hdcCopy, hOldCopy);
    SelectObject(hdc, hOld);
    EXPECT_EQ(want, ReadBitmap(hbmCopy, 3, 1));
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0x00FFFFFFu}), ReadBitmap(hbmMono, 3, 1));
    BITMAPINFO bmi24 = Info(3, 1, 24);
    ASSERT_EQ(1, SetDIBits(NULL, hbm, 0, 1, kDib, &bmi24, DIB_RGB_COLORS));
    EXPECT_EQ((std::vector<uint32_t>{0x00332211u, 0x00FFFF7Fu, 0x00FF80FFu}),
              ReadBitmap(hbm, 3, 1));
    DeleteDC(hdc);
    DeleteDC(hdcCopy);
    DeleteObject(hbmMono);
    DeleteObject(hbmCopy);
    DeleteObject(hbm);
}

// A bottom-up DIB may start at any scan line (0 is the bottom row): its
// rows land from bitmap row h - 1 - start upwards, the rest stays.
TEST_F(DibLimits, BottomUpLinesStartAtTheAskedScanLine) {
    const int w = 3, h = 5;
    const struct {
        UINT start, cLines;
        int nExpected;
    } cases[] = {{0, 1, 1}, {2, 2, 2}, {4, 1, 1}, {3, 9, 2}, {5, 1, 0}, {9, 1, 0}};
    for (const auto &c : cases) {
        HBITMAP hbm = MakePatternBitmap(w, h, [](int, int) { return 0x00ABCDEFu; });
        BITMAPINFO bmi = Info(w, h, 32);
        std::vector<BYTE> dib((size_t)(4 * w * h));
        for (size_t i = 0; i < dib.size(); ++i) dib[i] = (BYTE)(i % 4 == 3 ? 0 : 16 + i / 4);
        EXPECT_EQ(c.nExpected,
                  SetDIBits(NULL, hbm, c.start, c.cLines, dib.data(), &bmi, DIB_RGB_COLORS))
            << c.start << "+" << c.cLines;
        std::vector<uint32_t> px = ReadBitmap(hbm, w, h);
        for (int y = 0; y < h; ++y) {
            int i = h - 1 - y - (int)c.start;  // buffer row that lands on bitmap row y
            bool bWritten = i >= 0 && i < c.nExpected;
            for (int x = 0; x < w; ++x) {
                uint32_t v = (uint32_t)(16 + i * w + x) * 0x010101u;
                ASSERT_EQ(bWritten ? v : 0x00ABCDEFu, px[(size_t)(y * w + x)])
                    << c.start << "+" << c.cLines << " at " << x << "," << y;
            }
        }
        // Reading back the same scan lines gives the same buffer rows.
        HDC hdc = CreateCompatibleDC(NULL);
        std::vector<BYTE> back(dib.size(), 0xEE);
        EXPECT_EQ(c.nExpected,
                  GetDIBits(hdc, hbm, c.start, c.cLines, back.data(), &bmi, DIB_RGB_COLORS));
        size_t cb = (size_t)(4 * w * c.nExpected);
        EXPECT_TRUE(std::equal(dib.begin(), dib.begin() + (ptrdiff_t)cb, back.begin()));
        DeleteDC(hdc);
        DeleteObject(hbm);
    }
}

TEST_F(DibLimits, LinesAreClippedToTheBitmapAndTheBuffer) {
    HBITMAP hbm = MakePatternBitmap(3, 4, Pattern);
    HDC hdc = CreateCompatibleDC(NULL);
    std::vector<BYTE> buf(12 * 8, 0);
    BITMAPINFO bmi = Info(3, -8, 24);
    EXPECT_EQ(4, GetDIBits(hdc, hbm, 0, 100, buf.data(), &bmi, DIB_RGB_COLORS));
    bmi = Info(3, -2, 24);  // a buffer of two rows takes two rows
    EXPECT_EQ(2, GetDIBits(hdc, hbm, 0, 4, buf.data(), &bmi, DIB_RGB_COLORS));
    EXPECT_EQ(1, SetDIBits(hdc, hbm, 0, 1, buf.data(), &bmi, DIB_RGB_COLORS));
    DeleteDC(hdc);
    DeleteObject(hbm);
}

TEST_F(DibLimits, UnsupportedRequestsTransferNothing) {
    HBITMAP hbm = MakePatternBitmap(3, 2, Pattern);
    HDC hdc = CreateCompatibleDC(NULL);
    std::vector<BYTE> buf(64, 0xEE);
    const std::vector<BYTE> untouched = buf;
    BITMAPINFO ok = Info(3, -2, 24);
    struct {
        const char *what;
        BITMAPINFO bmi;
        UINT start;
        UINT usage;
    } cases[] = {
        {"start past the DIB", ok, 2, DIB_RGB_COLORS},
        {"palette usage", ok, 0, 1},
        {"negative width", Info(-3, -2, 24), 0, DIB_RGB_COLORS},
        {"huge", Info(0x7FFFFFFF, -0x7FFFFFFF, 32), 0, DIB_RGB_COLORS},
        {"8 bits", Info(3, -2, 8), 0, DIB_RGB_COLORS},
        {"zero height", Info(3, 0, 24), 0, DIB_RGB_COLORS},
    };
    for (auto &c : cases) {
        EXPECT_EQ(0, GetDIBits(hdc, hbm, c.start, 2, buf.data(), &c.bmi, c.usage)) << c.what;
        EXPECT_EQ(0, SetDIBits(hdc, hbm, c.start, 2, buf.data(), &c.bmi, c.usage)) << c.what;
    }
    BITMAPINFO bitfields = ok;
    bitfields.bmiHeader.biCompression = 3;  // BI_BITFIELDS
    EXPECT_EQ(0, GetDIBits(hdc, hbm, 0, 2, buf.data(), &bitfields, DIB_RGB_COLORS));
    EXPECT_EQ(0, GetDIBits(hdc, hbm, 0, 0, buf.data(), &ok, DIB_RGB_COLORS));  // no line
    EXPECT_EQ(0, GetDIBits(NULL, hbm, 0, 2, buf.data(), &ok, DIB_RGB_COLORS));
    EXPECT_EQ(untouched, buf);
    DeleteDC(hdc);
    DeleteObject(hbm);
    EXPECT_EQ(0, GetDIBits(hdc, hbm, 0, 2, buf.data(), &ok, DIB_RGB_COLORS));  // both gone
}

// Scan lines count from the DIB's bottom whatever its orientation, the
// DIB's top row lies on the bitmap's, and rows or columns the bitmap lacks
// read as zeros and are skipped on writing.
TEST_F(DibLimits, GeometryOfPartialTallShortNarrowAndWideDibs) {
    const int w = 3, h = 3;
    const struct {
        const char *what;
        LONG biWidth, biHeight;
        UINT start, cLines;
        int nGot, nSet;
        std::vector<int> rows;  // bitmap row of each buffer row, -1 for none
    } kCases[] = {
        {"top-down lines 0-1", 3, -3, 0, 2, 2, 2, {1, 2}},
        {"top-down lines 1-2", 3, -3, 1, 2, 2, 2, {0, 1}},
        {"bottom-up line 1 on", 3, 3, 1, 5, 2, 2, {1, 0}},
        {"tall top-down", 3, -5, 0, 5, 3, 5, {0, 1, 2, -1, -1}},
        {"tall bottom-up", 3, 5, 0, 5, 3, 5, {-1, -1, 2, 1, 0}},
        {"tall bottom-up lines 2 on", 3, 5, 2, 9, 3, 3, {2, 1, 0}},
        {"short top-down", 3, -2, 0, 2, 2, 2, {0, 1}},
        {"short bottom-up", 3, 2, 0, 2, 2, 2, {1, 0}},
        {"narrow", 2, -3, 0, 3, 3, 3, {0, 1, 2}},
        {"wide", 5, -3, 0, 3, 3, 3, {0, 1, 2}},
    };
    HDC hdc = CreateCompatibleDC(NULL);
    for (const auto &c : kCases) {
        size_t cbStride = (size_t)((c.biWidth * 24 + 31) / 32 * 4);
        int cx = c.biWidth < w ? c.biWidth : w;
        BITMAPINFO bmi = Info(c.biWidth, c.biHeight, 24);
        // Reading: the pattern's rows where the bitmap has them, zeros elsewhere.
        HBITMAP hbm = MakePatternBitmap(w, h, Pattern);
        std::vector<BYTE> buf(cbStride * c.rows.size(), 0xEE), want(buf.size(), 0);
        for (size_t r = 0; r < c.rows.size(); ++r) {
            for (int x = 0; x < cx && c.rows[r] >= 0; ++x) {
                uint32_t p = Pattern(x, c.rows[r]);
                for (int k = 0; k < 3; ++k) want[r * cbStride + 3 * x + k] = (BYTE)(p >> (8 * k));
            }
        }
        EXPECT_EQ(c.nGot, GetDIBits(hdc, hbm, c.start, c.cLines, buf.data(), &bmi, 0)) << c.what;
        EXPECT_EQ(want, buf) << c.what;
        DeleteObject(hbm);
        // Writing: each buffer row lands on its bitmap row, the rest stays.
        hbm = MakePatternBitmap(w, h, [](int, int) { return 0x00123456u; });
        for (size_t i = 0; i < buf.size(); ++i) buf[i] = (BYTE)i;
        EXPECT_EQ(c.nSet, SetDIBits(NULL, hbm, c.start, c.cLines, buf.data(), &bmi, 0)) << c.what;
        std::vector<uint32_t> wantPx((size_t)(w * h), 0x00123456u);
        for (size_t r = 0; r < c.rows.size(); ++r) {
            for (int x = 0; x < cx && c.rows[r] >= 0; ++x) {
                const BYTE *q = &buf[r * cbStride + 3 * x];
                wantPx[(size_t)(c.rows[r] * w + x)] = q[0] | q[1] << 8 | q[2] << 16;
            }
        }
        EXPECT_EQ(wantPx, ReadBitmap(hbm, w, h)) << c.what;
        DeleteObject(hbm);
    }
    DeleteDC(hdc);
}

// 5-5-5 words: five bits a channel, widened again by repeating the top bits.
TEST_F(DibLimits, SixteenBitDibsHoldFiveBitsAChannel) {
    HBITMAP hbm = MakePatternBitmap(2, 1, [](int x, int) { return x ? 0x00FF8000u : 0x000810FFu; });
    HDC hdc = CreateCompatibleDC(NULL);
    BITMAPINFO bmi = Info(2, 1, 16);
    BYTE buf[4];
    ASSERT_EQ(1, GetDIBits(hdc, hbm, 0, 1, buf, &bmi, DIB_RGB_COLORS));
    EXPECT_EQ((std::vector<BYTE>{0x5F, 0x04, 0x00, 0x7E}), std::vector<BYTE>(buf, buf + 4));
    ASSERT_EQ(1, SetDIBits(NULL, hbm, 0, 1, buf, &bmi, DIB_RGB_COLORS));
    EXPECT_EQ((std::vector<uint32_t>{0x000810FFu, 0x00FF8400u}), ReadBitmap(hbm, 2, 1));
    DeleteDC(hdc);
    DeleteObject(hbm);
    // Every 5-bit value, in each channel: abcde comes back as abcdeabc.
    HBITMAP hbmAll = MakePatternBitmap(32, 1, [](int, int) { return 0u; });
    BITMAPINFO bmiAll = Info(32, 1, 16);
    std::vector<BYTE> words;
    std::vector<uint32_t> wantPx;
    for (uint32_t v = 0; v < 32; ++v) {
        uint32_t r = v, g = 31 - v, b = (v * 7) % 32;
        uint32_t w = r << 10 | g << 5 | b;
        words.push_back((BYTE)w);
        words.push_back((BYTE)(w >> 8));
        auto widen = [](uint32_t c) { return c << 3 | c >> 2; };
        wantPx.push_back(widen(r) << 16 | widen(g) << 8 | widen(b));
    }
    ASSERT_EQ(1, SetDIBits(NULL, hbmAll, 0, 1, words.data(), &bmiAll, DIB_RGB_COLORS));
    EXPECT_EQ(wantPx, ReadBitmap(hbmAll, 32, 1));
    DeleteObject(hbmAll);
}

// Without a buffer GetDIBits describes: the bitmap for a bit count of 0
// (header only, no colour masks), else the size of the DIB asked for.
TEST_F(DibLimits, WithoutABufferTheHeaderIsFilledIn) {
    HBITMAP hbm = MakePatternBitmap(5, 3, Pattern);
    HDC hdc = CreateCompatibleDC(NULL);
    BITMAPINFO bmi;
    memset(&bmi, 0xCC, sizeof(bmi));
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biBitCount = 0;
    EXPECT_NE(0, GetDIBits(hdc, hbm, 0, 3, NULL, &bmi, DIB_RGB_COLORS));
    const BITMAPINFOHEADER &bih = bmi.bmiHeader;
    EXPECT_EQ(5, bih.biWidth);
    EXPECT_EQ(3, bih.biHeight);
    EXPECT_EQ(1, bih.biPlanes);
    EXPECT_EQ(32, bih.biBitCount);
    EXPECT_EQ((DWORD)BI_BITFIELDS, bih.biCompression);
    EXPECT_EQ(60u, bih.biSizeImage);
    EXPECT_EQ(0xCCu, bmi.bmiColors[0].rgbBlue);  // no colour table written
    bmi = Info(5, -3, 24);
    EXPECT_NE(0, GetDIBits(hdc, hbm, 0, 3, NULL, &bmi, DIB_RGB_COLORS));
    EXPECT_EQ(48u, bmi.bmiHeader.biSizeImage);
    bmi = Info(5, -3, 8);
    EXPECT_EQ(0, GetDIBits(hdc, hbm, 0, 3, NULL, &bmi, DIB_RGB_COLORS));
    EXPECT_EQ(0, GetDIBits(hdc, NULL, 0, 3, NULL, &bmi, DIB_RGB_COLORS));
    DeleteDC(hdc);
    DeleteObject(hbm);
}

}  // namespace
