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
// i (top-down) or h - 1 - i (bottom-up); padding bytes stay as filled.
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
    EXPECT_EQ(ExpectedDib(c, 0xEE), buf);
    DeleteDC(hdc);
    DeleteObject(hbm);
}

TEST_P(DibTest, SetDIBitsReadsRowsInTheGivenLayout) {
    const DibCase &c = GetParam();
    HBITMAP hbm = MakePatternBitmap(c.w, c.h, [](int, int) { return 0u; });
    BITMAPINFO bmi = Info(c.w, c.bTopDown ? -c.h : c.h, c.nBits);
    std::vector<BYTE> dib = ExpectedDib(c, 0x77);
    if (c.nBits == 32) {
        for (size_t i = 3; i < dib.size(); i += 4) dib[i] = 0x99;  // the unused byte is ignored
    }
    EXPECT_EQ(c.h, SetDIBits(NULL, hbm, 0, (UINT)c.h, dib.data(), &bmi, DIB_RGB_COLORS));
    std::vector<uint32_t> px = ReadBitmap(hbm, c.w, c.h);
    for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
            ASSERT_EQ(Pattern(x, y), px[(size_t)(y * c.w + x)]) << x << "," << y;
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
        {"start scan 1", ok, 1, DIB_RGB_COLORS},
        {"palette usage", ok, 0, 1},
        {"width differs", Info(4, -2, 24), 0, DIB_RGB_COLORS},
        {"16 bits", Info(3, -2, 16), 0, DIB_RGB_COLORS},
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
    EXPECT_EQ(0, GetDIBits(hdc, hbm, 0, 2, NULL, &ok, DIB_RGB_COLORS));
    EXPECT_EQ(0, GetDIBits(NULL, hbm, 0, 2, buf.data(), &ok, DIB_RGB_COLORS));
    EXPECT_EQ(untouched, buf);
    DeleteDC(hdc);
    DeleteObject(hbm);
    EXPECT_EQ(0, GetDIBits(hdc, hbm, 0, 2, buf.data(), &ok, DIB_RGB_COLORS));  // both gone
}

}  // namespace
