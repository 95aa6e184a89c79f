// LoadBitmapA and the BMP file reader behind it.
#include "bitmap_load.h"
#include "bmp_writer.h"
#include "platform_fixture.h"
#include "test_picture.h"

namespace {

using BitmapLoad = PlatformTest;

void ExpectTestPicture(HBITMAP hbm) {
    ASSERT_NE(nullptr, hbm);
    BITMAP bm = {};
    ASSERT_NE(0, GetObjectA(hbm, sizeof(bm), &bm));
    ASSERT_EQ(kTestPicWidth, bm.bmWidth);
    ASSERT_EQ(kTestPicHeight, bm.bmHeight);
    std::vector<uint32_t> px = ReadBitmap(hbm, kTestPicWidth, kTestPicHeight);
    for (int y = 0; y < kTestPicHeight; ++y) {
        for (int x = 0; x < kTestPicWidth; ++x) {
            EXPECT_EQ(TestPicPixel(x, y), px[(size_t)(y * kTestPicWidth + x)]) << x << "," << y;
        }
    }
}

TEST_F(BitmapLoad, EmbeddedResourceIsFoundByNameIgnoringCase) {
    HBITMAP hbm = LoadBitmapA(GetModuleHandleA(NULL), "TestPic");
    ExpectTestPicture(hbm);
    HBITMAP hbmAgain = LoadBitmapA(GetModuleHandleA(NULL), "TESTPIC");
    EXPECT_NE(hbm, hbmAgain);  // every load is a new bitmap
    DeleteObject(hbm);
    DeleteObject(hbmAgain);
    EXPECT_EQ(nullptr, LoadBitmapA(GetModuleHandleA(NULL), "NOSUCH"));
    EXPECT_EQ(nullptr, LoadBitmapA(NULL, "TESTPIC"));  // no module: system bitmaps only
    EXPECT_EQ(nullptr, LoadBitmapA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(1)));
}

TEST_F(BitmapLoad, OverrideServesOtherPixelsOrMakesTheNameMissing) {
    const BYTE bgr[2 * 8] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    HeadlessSetBitmapResource("testpic", 2, 2, bgr, 8);
    HBITMAP hbm = LoadBitmapA(NULL, "TESTPIC");
    ASSERT_NE(nullptr, hbm);
    EXPECT_EQ((std::vector<uint32_t>{0x030201, 0x060504, 0x090807, 0x0C0B0A}),
              ReadBitmap(hbm, 2, 2));
    DeleteObject(hbm);
    HeadlessSetBitmapResource("TESTPIC", 0, 0, NULL, 0);
    EXPECT_EQ(nullptr, LoadBitmapA(GetModuleHandleA(NULL), "TESTPIC"));
    HeadlessReset(1024, 768);  // overrides are forgotten
    hbm = LoadBitmapA(GetModuleHandleA(NULL), "TESTPIC");
    ExpectTestPicture(hbm);
    DeleteObject(hbm);
}

struct GoodBmp {
    int nBits;
    bool bTopDown;
    uint32_t cbInfo;
};

std::ostream &operator<<(std::ostream &os, const GoodBmp &c) {
    return os << c.nBits << " bits " << (c.bTopDown ? "top-down" : "bottom-up") << ", header "
              << c.cbInfo;
}

class BmpFormats : public PlatformTest, public ::testing::WithParamInterface<GoodBmp> {};

TEST_P(BmpFormats, AreReadRowForRow) {
    std::vector<unsigned char> f = MakeBmp(kTestPicWidth, kTestPicHeight, GetParam().nBits,
                                           GetParam().bTopDown, TestPicPixel, GetParam().cbInfo);
    HBITMAP hbm = BitmapFromBmpFile(f.data(), f.size());
    ExpectTestPicture(hbm);
    DeleteObject(hbm);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BmpFormats,
                         ::testing::Values(GoodBmp{24, false, 40}, GoodBmp{24, true, 40},
                                           GoodBmp{32, false, 40}, GoodBmp{32, true, 40},
                                           GoodBmp{24, false, 124}, GoodBmp{32, true, 108}));

TEST_F(BitmapLoad, EveryTruncationIsRefused) {
    const std::vector<unsigned char> f =
        MakeBmp(kTestPicWidth, kTestPicHeight, 24, false, TestPicPixel);
    for (size_t n = 0; n < f.size(); ++n) {
        std::vector<unsigned char> cut(f.begin(), f.begin() + (ptrdiff_t)n);  // exact size for ASan
        EXPECT_EQ(nullptr, BitmapFromBmpFile(cut.data(), cut.size())) << n << " bytes";
    }
}

TEST_F(BitmapLoad, MalformedHeadersAreRefused) {
    auto put32 = [](std::vector<unsigned char> &f, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + (size_t)i] = (unsigned char)(v >> (8 * i));
    };
    struct {
        const char *what;
        size_t at;
        uint32_t value;
        int nBytes;
    } cases[] = {
        {"magic", 0, 'X', 1},
        {"core header", 14, 12, 4},
        {"odd header size", 14, 64, 4},
        {"two planes", 26, 2, 2},
        {"8 bits", 28, 8, 2},
        {"16 bits", 28, 16, 2},
        {"RLE8", 30, 1, 4},
        {"bit fields", 30, 3, 4},
        {"zero width", 18, 0, 4},
        {"negative width", 18, 0xFFFFFFFBu, 4},
        {"zero height", 22, 0, 4},
        {"most negative height", 22, 0x80000000u, 4},
        {"huge width", 18, 0x7FFFFFFFu, 4},
        {"huge height", 22, 0x40000000u, 4},
        {"pixels past the end", 10, 200, 4},
        {"pixels inside the header", 10, 20, 4},
        {"offset wraps", 10, 0xFFFFFFF0u, 4},
    };
    const std::vector<unsigned char> good =
        MakeBmp(kTestPicWidth, kTestPicHeight, 24, false, TestPicPixel);
    for (const auto &c : cases) {
        std::vector<unsigned char> f = good;
        if (c.nBytes == 4) {
            put32(f, c.at, c.value);
        } else {
            for (int i = 0; i < c.nBytes; ++i)
                f[c.at + (size_t)i] = (unsigned char)(c.value >> (8 * i));
        }
        EXPECT_EQ(nullptr, BitmapFromBmpFile(f.data(), f.size())) << c.what;
    }
    EXPECT_EQ(nullptr, BitmapFromBmpFile(NULL, 100));
}

}  // namespace
