// SPDX-License-Identifier: MIT
// LoadBitmapA and the BMP file reader behind it.
#include <cmath>
#include <string>

#include "bitmap_load.h"
#include "bmp_writer.h"
#include "platform_fixture.h"
#include "test_picture.h"

namespace {

using BitmapLoad = PlatformTest;

// Compares every pixel with the generator that also draws the picture, so no stored copy is
// needed. The caller keeps ownership of the bitmap. A failed ASSERT leaves only this helper, so
// the caller still goes on to its DeleteObject.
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
    // Both bitmaps are still held here, so a handle value reused after a deletion cannot make two
    // loads look like one.
    EXPECT_NE(hbm, hbmAgain);  // every load is a new bitmap
    DeleteObject(hbm);
    DeleteObject(hbmAgain);
    EXPECT_EQ(nullptr, LoadBitmapA(GetModuleHandleA(NULL), "NOSUCH"));
    EXPECT_EQ(nullptr, LoadBitmapA(NULL, "TESTPIC"));  // no module: system bitmaps only
}

TEST_F(BitmapLoad, IntegerIdentifiersAreFoundAsNumberOrAsHashName) {
    // MAKEINTRESOURCEA carries the number in the pointer value itself, while "#101" is a real
    // string. Both must lead to the same resource.
    for (LPCSTR lpName : {(LPCSTR)MAKEINTRESOURCEA(101), "#101"}) {
        HBITMAP hbm = LoadBitmapA(GetModuleHandleA(NULL), lpName);
        ExpectTestPicture(hbm);
        DeleteObject(hbm);
    }
    // 1 and 65535 are the lowest non-zero and the highest number that an integer identifier can
    // hold.
    EXPECT_EQ(nullptr, LoadBitmapA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(1)));
    EXPECT_EQ(nullptr, LoadBitmapA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(65535)));
    EXPECT_EQ(nullptr, LoadBitmapA(NULL, MAKEINTRESOURCEA(101)));  // no module: none of ours
}

TEST_F(BitmapLoad, OverrideServesOtherPixelsOrMakesTheNameMissing) {
    // Two rows of two pixels, each pixel blue, green, red. Six bytes of colour are padded to the
    // stride of 8, and the first row is the top one. Bytes 1, 2, 3 therefore come back as
    // 0x030201.
    const BYTE bgr[2 * 8] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    // Set in lower case and loaded in upper case, so overrides ignore case as well. The load below
    // passes no module, which would not find the embedded picture.
    HeadlessSetBitmapResource("testpic", 2, 2, bgr, 8);
    HBITMAP hbm = LoadBitmapA(NULL, "TESTPIC");
    ASSERT_NE(nullptr, hbm);
    EXPECT_EQ((std::vector<uint32_t>{0x030201, 0x060504, 0x090807, 0x0C0B0A}),
              ReadBitmap(hbm, 2, 2));
    DeleteObject(hbm);
    // A size of zero without pixels hides the name, even from the module that has the picture
    // embedded.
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

// googletest prints parameters with this operator. Without it a failing case would be named by a
// dump of the struct's bytes.
std::ostream &operator<<(std::ostream &os, const GoodBmp &c) {
    return os << c.nBits << " bits " << (c.bTopDown ? "top-down" : "bottom-up") << ", header "
              << c.cbInfo;
}

class BmpFormats : public PlatformTest, public ::testing::WithParamInterface<GoodBmp> {};

// All parameters encode the same picture, so one expectation serves them all and a flipped row
// order or a misplaced pixel start shows up as wrong pixels.
TEST_P(BmpFormats, AreReadRowForRow) {
    std::vector<unsigned char> f = MakeBmp(kTestPicWidth, kTestPicHeight, GetParam().nBits,
                                           GetParam().bTopDown, TestPicPixel, GetParam().cbInfo);
    HBITMAP hbm = BitmapFromBmpFile(f.data(), f.size());
    ExpectTestPicture(hbm);
    DeleteObject(hbm);
}

// Both depths are tried in both row orders with the 40-byte header. The longer headers move the
// pixel data further back, to 14 + 124 = 138 for example.
INSTANTIATE_TEST_SUITE_P(Kinds, BmpFormats,
                         ::testing::Values(GoodBmp{24, false, 40}, GoodBmp{24, true, 40},
                                           GoodBmp{32, false, 40}, GoodBmp{32, true, 40},
                                           GoodBmp{24, false, 124}, GoodBmp{32, true, 108}));

// A BMP file image of any form, built field by field.
struct Dib {
    // 12 selects the core header, with 16-bit sizes and 3-byte palette entries. Other values use
    // 32-bit sizes and 4-byte entries.
    uint32_t cbInfo;
    int w, h;  // h negative: top-down
    int nBits;
    // 0 is plain pixels, 1 is RLE8, 2 is RLE4 and 3 is bit fields. It is not written into a
    // 12-byte header, which has no such field.
    uint32_t dwCompression;
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    std::vector<uint32_t> masks;    // red, green, blue: after a 40-byte header, else in it
    // Already in file order, with any row padding included. BuildBmp appends these bytes
    // unchanged.
    std::vector<unsigned char> bits;
};

// Lays out the file header, info header, masks, palette and pixels in that order. The fields are
// not checked against each other, so that tests can also build files that must be refused.
std::vector<unsigned char> BuildBmp(const Dib &d) {
    std::vector<unsigned char> f(14 + d.cbInfo, 0);
    // Writes the low n bytes of v, lowest first. It does not grow f, so the range must exist
    // before the call.
    auto put = [&f](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) f[at + (size_t)i] = (unsigned char)(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(14, d.cbInfo, 4);
    // The core header has no colour count. With eight colours the palette ends at 14 + 12 + 8 * 3
    // = 50, and only the pixel offset written below tells where that is.
    if (d.cbInfo == 12) {
        put(18, (uint32_t)d.w, 2);
        put(20, (uint32_t)d.h, 2);
        put(22, 1, 2);
        put(24, (uint32_t)d.nBits, 2);
    } else {
        put(18, (uint32_t)d.w, 4);
        // The cast keeps the two's complement form, so a height of -3 is stored as 0xFFFFFFFD and
        // reads back as top-down.
        put(22, (uint32_t)d.h, 4);
        put(26, 1, 2);
        put(28, (uint32_t)d.nBits, 2);
        put(30, d.dwCompression, 4);
        put(46, (uint32_t)d.palette.size(), 4);
        // The masks start at 14 + 40 = 54 in either layout. After a 40-byte header that is the end
        // of the buffer, so room is made first, from 54 to 66 bytes for three masks. In longer
        // headers the place already exists.
        if (d.cbInfo == 40) f.resize(f.size() + 4 * d.masks.size());
        for (size_t i = 0; i < d.masks.size(); ++i) put(54 + 4 * i, d.masks[i], 4);
    }
    for (uint32_t c : d.palette) {
        for (int k = 0; k < (d.cbInfo == 12 ? 3 : 4); ++k)
            f.push_back((unsigned char)(c >> (8 * k)));
    }
    // Taken before the pixels are appended, when the size of f is just where they will start: 54 +
    // 2 * 4 = 62 for two colours after a 40-byte header. The total size has to wait until after
    // the insert.
    put(10, (uint32_t)f.size(), 4);
    f.insert(f.end(), d.bits.begin(), d.bits.end());
    put(2, (uint32_t)f.size(), 4);
    return f;
}

// Rows of palette indices packed at nBits, stored bottom-up unless bTopDown.
std::vector<unsigned char> PackIndices(const std::vector<int> &top, int w, int nBits,
                                       bool bTopDown) {
    int h = (int)top.size() / w;
    // Rows are rounded up to 4 bytes. Seven pixels take 28 bits and 4 bytes at 4 bits each, but 56
    // bits and 8 bytes at 8 bits each.
    size_t cbStride = ((size_t)w * (size_t)nBits + 31) / 32 * 4;
    std::vector<unsigned char> bits(cbStride * (size_t)h, 0);
    for (int y = 0; y < h; ++y) {
        size_t nRow = (size_t)(bTopDown ? y : h - 1 - y);
        for (int x = 0; x < w; ++x) {
            int nBit = x * nBits;
            // The leftmost pixel goes into the highest bits. At 4 bits, x = 0 shifts by 4 and x =
            // 1 by 0. The OR relies on the buffer starting zeroed and on each index fitting in
            // nBits.
            bits[nRow * cbStride + (size_t)nBit / 8] |=
                (unsigned char)(top[(size_t)(y * w + x)] << (8 - nBits - nBit % 8));
        }
    }
    return bits;
}

// No entry is black, not even the first, so a skipped pixel can be told from one painted with
// index 0.
const std::vector<uint32_t> kPalette = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF,
                                        0xFFFF00, 0x00FFFF, 0xFF00FF, 0x808080};

// The picture that indices show, top row first; -1 (a skipped pixel) and
// indices past the palette are black.
std::vector<uint32_t> Shown(const std::vector<int> &top, const std::vector<uint32_t> &palette) {
    std::vector<uint32_t> px;
    // The sign is tested before the cast, which would turn -1 into a huge index.
    for (int i : top) px.push_back(i >= 0 && (size_t)i < palette.size() ? palette[(size_t)i] : 0);
    return px;
}

void ExpectBitmap(const std::vector<unsigned char> &f, int w, int h,
                  const std::vector<uint32_t> &expected) {
    HBITMAP hbm = BitmapFromBmpFile(f.data(), f.size());
    ASSERT_NE(nullptr, hbm);
    EXPECT_EQ(expected, ReadBitmap(hbm, w, h));
    DeleteObject(hbm);
}

// Palette pictures at every depth, in the Windows headers and the OS/2 one.
TEST_F(BitmapLoad, PaletteFormsAreRead) {
    // Three rows of seven, all different, so swapped rows are noticed. The odd width makes rows
    // end in the middle of a byte at 1 and 4 bits.
    const std::vector<int> top = {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0, 1, 3, 5, 7, 0};
    const std::vector<int> two = {0, 1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1};
    const std::vector<uint32_t> kTwo(kPalette.begin(), kPalette.begin() + 2);
    // The header then states five colours, which leaves indices 5, 6 and 7 in the data without an
    // entry.
    const std::vector<uint32_t> kFive(kPalette.begin(), kPalette.begin() + 5);
    const struct {
        const char *pszWhat;
        Dib dib;
        const std::vector<int> &indices;
        std::vector<uint32_t> shown;
    } kCases[] = {
        {"1-bit", {40, 7, 3, 1, 0, kTwo, {}, PackIndices(two, 7, 1, false)}, two, Shown(two, kTwo)},
        {"4-bit top-down",
         {40, 7, -3, 4, 0, kPalette, {}, PackIndices(top, 7, 4, true)},
         top,
         Shown(top, kPalette)},
        {"8-bit, V5 header",
         {124, 7, 3, 8, 0, kPalette, {}, PackIndices(top, 7, 8, false)},
         top,
         Shown(top, kPalette)},
        {"8-bit, five colours: the rest black",
         {40, 7, 3, 8, 0, kFive, {}, PackIndices(top, 7, 8, false)},
         top,
         Shown(top, kFive)},
        {"OS/2 core header, 4-bit",
         {12, 7, 3, 4, 0, kPalette, {}, PackIndices(top, 7, 4, false)},
         top,
         Shown(top, kPalette)},
        {"OS/2 core header, 1-bit",
         {12, 7, 3, 1, 0, kTwo, {}, PackIndices(two, 7, 1, false)},
         two,
         Shown(two, kTwo)},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        ExpectBitmap(BuildBmp(c.dib), 7, 3, c.shown);
    }
}

// Run-length data: runs, absolute indices with their padding, end of row,
// delta (skipped pixels black) and end of picture, and a row's padding
// written as pixels, which is dropped.
TEST_F(BitmapLoad, RunLengthFormsAreRead) {
    // An absolute block is padded to an even number of bytes, hence the 0 after 2 3 4. The pair 2,
    // 0 comes when the row already has its six pixels. Were it to spill over, index 0 would show
    // up as 0x102030 in the next row.
    const std::vector<unsigned char> rle8 = {
        3, 1, 0, 3, 2, 3, 4, 0, 0, 0,  // bottom row: 1 1 1 2 3 4, end of row
        0, 2, 2, 1,                    // delta: the next row black, then x = 2
        4, 5, 2, 0, 0, 0,              // 5 5 5 5 and two padding pixels, end of row
        2, 6, 0, 1};                   // top row: 6 6, the rest black; end
    // Listed from the top, so the rows run opposite to the stream.
    const std::vector<int> top8 = {6,  6,  -1, -1, -1, -1, -1, -1, 5, 5, 5, 5,
                                   -1, -1, -1, -1, -1, -1, 1,  1,  1, 2, 3, 4};
    // Absolute data holds two pixels a byte here. Three pixels fill two bytes and need no padding,
    // while five fill three bytes and take a fourth.
    const std::vector<unsigned char> rle4 = {
        4, 0x12, 0,    3,    0x34, 0x50, 0, 0,           // 1 2 1 2, then 3 4 5 absolute
        0, 5,    0x67, 0x12, 0x30, 0,    2, 0x45, 0, 0,  // 6 7 1 2 3 absolute (padded), 4 5
        0, 2,    3,    0,    1,    0x60, 0, 1};          // x = 3, one 6, end
    const std::vector<int> top4 = {-1, -1, -1, 6, -1, -1, -1, 6, 7, 1, 2,
                                   3,  4,  5,  1, 2,  1,  2,  3, 4, 5};
    ExpectBitmap(BuildBmp({40, 6, 4, 8, 1, kPalette, {}, rle8}), 6, 4, Shown(top8, kPalette));
    ExpectBitmap(BuildBmp({40, 7, 3, 4, 2, kPalette, {}, rle4}), 7, 3, Shown(top4, kPalette));
    // Each entry breaks one rule: run-length data is bottom-up, needs its end mark even when the
    // rows so far are sound, must hold as many indices as it announces, may not move past row 4 of
    // 4, and must match the bit depth.
    const struct {
        const char *pszWhat;
        Dib dib;
    } kBad[] = {
        {"top-down", {40, 6, -4, 8, 1, kPalette, {}, rle8}},
        {"no end", {40, 6, 4, 8, 1, kPalette, {}, {3, 1, 0, 0}}},
        {"absolute data cut", {40, 6, 4, 8, 1, kPalette, {}, {0, 5, 1, 2}}},
        {"delta past the last row", {40, 6, 4, 8, 1, kPalette, {}, {0, 2, 0, 5}}},
        {"RLE4 at 8 bits", {40, 6, 4, 8, 2, kPalette, {}, rle4}},
    };
    for (const auto &c : kBad) {
        std::vector<unsigned char> f = BuildBmp(c.dib);
        EXPECT_EQ(nullptr, BitmapFromBmpFile(f.data(), f.size())) << c.pszWhat;
    }
}

// A channel of n bits as 8 bits: its bits written out again and again from
// the top, the first 8 kept (what the reference readers give).
uint32_t Repeated(uint32_t v, int nBits) {
    // For v = 3 in 5 bits the text becomes 0001100011, whose first eight digits 00011000 give 24.
    // nBits must be at least 1, or the text would never grow.
    std::string sBits;
    while (sBits.size() < 8) {
        for (int i = nBits - 1; i >= 0; --i) sBits += (v >> i) & 1 ? '1' : '0';
    }
    return (uint32_t)std::stoul(sBits.substr(0, 8), nullptr, 2);
}

// 16- and 32-bit pixels through their colour masks, each channel scaled to
// 8 bits: a wider one's top 8 bits, a narrower one's bits repeated.
TEST_F(BitmapLoad, BitFieldFormsAreRead) {
    // Adds no row padding, so each row must fill whole groups of 4 bytes by itself. Two pixels of
    // 2 or 4 bytes do.
    auto le = [](std::vector<uint32_t> px, int nBytes) {
        std::vector<unsigned char> b;
        for (uint32_t p : px) {
            for (int k = 0; k < nBytes; ++k) b.push_back((unsigned char)(p >> (8 * k)));
        }
        return b;
    };
    auto scale = Repeated;
    // Does not mask its arguments, so each must already be within 0 to 255.
    auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; };
    // 2 x 2, bottom-up: the first two values are the bottom row.
    const struct {
        const char *pszWhat;
        Dib dib;
        // Top row first, so it begins with the third pixel value of the data. In the 10-bit case
        // that is red 0x200 and green 0x1FF, giving 128 and 127. The fourth, 0xC0000000, lies
        // outside all masks and gives black.
        std::vector<uint32_t> shown;
    } kCases[] = {
        {"16-bit 5-5-5",
         {40, 2, 2, 16, 0, {}, {}, le({0x7FFF, 0x0001, 0x7C00, (3u << 10) | (16u << 5) | 30}, 2)},
         {rgb(255, 0, 0), rgb(scale(3, 5), scale(16, 5), scale(30, 5)), rgb(255, 255, 255),
          rgb(0, 0, scale(1, 5))}},
        {"16-bit 5-6-5 bit fields",
         {40,
          2,
          2,
          16,
          3,
          {},
          {0xF800, 0x07E0, 0x001F},
          le({0xF800, 0x07E0, 0x001F, (9u << 11) | (33u << 5) | 2}, 2)},
         {rgb(0, 0, 255), rgb(scale(9, 5), scale(33, 6), scale(2, 5)), rgb(255, 0, 0),
          rgb(0, 255, 0)}},
        {"32-bit bit fields in a 56-byte header, 10 bits a channel (the top 8 kept)",
         {56,
          2,
          2,
          32,
          3,
          {},
          {0x3FF00000, 0x000FFC00, 0x000003FF},
          le({0x3FF00000, 0x000003FF, 0x20000000 | (0x1FF << 10), 0xC0000000}, 4)},
         {rgb(0x200 >> 2, 0x1FF >> 2, 0), 0, rgb(255, 0, 0), rgb(0, 0, 255)}},
        {"32-bit, V4 header, blue-green-red masks turned round",
         {108,
          2,
          2,
          32,
          3,
          {},
          {0x000000FF, 0x0000FF00, 0x00FF0000},
          le({0x000011, 0x002200, 0x330000, 0xFF445566}, 4)},
         {rgb(0, 0, 0x33), rgb(0x66, 0x55, 0x44), rgb(0x11, 0, 0), rgb(0, 0x22, 0)}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        ExpectBitmap(BuildBmp(c.dib), 2, 2, c.shown);
    }
    // Red has bits 4 to 7 and 12 to 15, with green in between. The three masks do not overlap, so
    // the gap is the only reason to refuse.
    std::vector<unsigned char> f =
        BuildBmp({40, 2, 2, 16, 3, {}, {0xF0F0, 0x0F00, 0x000F}, le({0, 0, 0, 0}, 2)});
    EXPECT_EQ(nullptr, BitmapFromBmpFile(f.data(), f.size())) << "a mask with a gap";
}

// Every value of every channel width from 1 to 7 bits, in 32-bit bit-field
// pixels: red, green and blue of width n side by side, each value once per
// channel. Rounding (v * 255 / max) is 1 off for some of them, such as 5-bit
// 3 (24, not 25) and 6-bit 11 (44, not 45).
TEST_F(BitmapLoad, NarrowChannelsRepeatTheirTopBits) {
    // Pins the helper to known values first, since the expectations below are computed with it.
    EXPECT_EQ(24u, Repeated(3, 5));
    EXPECT_EQ(44u, Repeated(11, 6));
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(std::to_string(n) + " bits");
        const uint32_t nMax = (1u << n) - 1;
        // For n = 3 this is one row of 8 pixels with masks 0x1C0, 0x38 and 0x7. Even n = 7 needs
        // only 21 of the 32 bits.
        Dib dib = {40, (int)nMax + 1, 1, 32, 3, {}, {nMax << (2 * n), nMax << n, nMax}, {}};
        std::vector<uint32_t> shown;
        for (uint32_t v = 0; v <= nMax; ++v) {
            // Red counts up, green counts down and blue runs one ahead, wrapping to 0 at the end.
            // Each still takes every value once, and from 2 bits up the orders differ, so
            // exchanged channels are noticed.
            uint32_t r = v, g = nMax - v, b = (v + 1) & nMax;
            uint32_t p = r << (2 * n) | g << n | b;
            for (int k = 0; k < 4; ++k) dib.bits.push_back((unsigned char)(p >> (8 * k)));
            shown.push_back(Repeated(r, n) << 16 | Repeated(g, n) << 8 | Repeated(b, n));
        }
        ExpectBitmap(BuildBmp(dib), dib.w, 1, shown);
    }
}

TEST_F(BitmapLoad, EveryTruncationIsRefused) {
    const std::vector<unsigned char> f =
        MakeBmp(kTestPicWidth, kTestPicHeight, 24, false, TestPicPixel);
    // Runs from no bytes at all, where data() may be null, to a file that lacks just its last
    // byte.
    for (size_t n = 0; n < f.size(); ++n) {
        std::vector<unsigned char> cut(f.begin(), f.begin() + (ptrdiff_t)n);  // exact size for ASan
        EXPECT_EQ(nullptr, BitmapFromBmpFile(cut.data(), cut.size())) << n << " bytes";
    }
}

TEST_F(BitmapLoad, MalformedHeadersAreRefused) {
    auto put32 = [](std::vector<unsigned char> &f, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + (size_t)i] = (unsigned char)(v >> (8 * i));
    };
    // One header field to overwrite: its offset in the file, the new value and its width in bytes.
    // 0xFFFFFFFB is -5 as a signed width, 0x80000000 is a height with no positive counterpart in
    // 32 bits, and an offset of 20 falls inside the header, which ends at 54.
    struct {
        const char *what;
        size_t at;
        uint32_t value;
        int nBytes;
    } cases[] = {
        {"magic", 0, 'X', 1},
        {"odd header size", 14, 64, 4},
        {"two planes", 26, 2, 2},
        {"2 bits", 28, 2, 2},
        {"RLE8 at 24 bits", 30, 1, 4},
        {"JPEG inside", 30, 4, 4},
        {"OS/2 2.x header", 14, 64, 4},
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
        // Every case starts from a fresh copy of the valid file, so the changed field alone must
        // cause the refusal.
        std::vector<unsigned char> f = good;
        if (c.nBytes == 4) {
            put32(f, c.at, c.value);
        } else {
            // Shorter fields are written at their own width. The plane count at 26 and the bit
            // depth at 28 are neighbours of 2 bytes each, and a 4-byte write to the first would
            // also change the second.
            for (int i = 0; i < c.nBytes; ++i)
                f[c.at + (size_t)i] = (unsigned char)(c.value >> (8 * i));
        }
        EXPECT_EQ(nullptr, BitmapFromBmpFile(f.data(), f.size())) << c.what;
    }
    // A null pointer is refused even when the size claims that there is data.
    EXPECT_EQ(nullptr, BitmapFromBmpFile(NULL, 100));
}

}  // namespace
