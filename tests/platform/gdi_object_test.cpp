// SPDX-License-Identifier: MIT
// GDI object rules: selection, deletion, stock objects, stale handles.
#include <string.h>

#include "platform_fixture.h"

namespace {

using GdiObjects = PlatformTest;

// SelectObject returns the object it replaces, so selecting a fresh bitmap is how the test gets
// hold of the one the DC started with.
TEST_F(GdiObjects, MemoryDcStartsWithAOnePixelBitmap) {
    HDC hdc = CreateCompatibleDC(NULL);
    HBITMAP hbm = CreateCompatibleBitmap(hdc, 2, 2);
    HGDIOBJ hDefault = SelectObject(hdc, hbm);
    ASSERT_NE(nullptr, hDefault);
    BITMAP bm = {};
    EXPECT_EQ((int)sizeof(BITMAP), GetObjectA(hDefault, sizeof(bm), &bm));
    EXPECT_EQ(1, bm.bmWidth);
    EXPECT_EQ(1, bm.bmHeight);
    // The DC holds hbm at this point, so nothing but its stock status keeps the default bitmap
    // alive. Selecting it again on the next line shows that the handle still works, and frees hbm
    // to be deleted.
    EXPECT_TRUE(DeleteObject(hDefault));  // stock: succeeds and stays usable
    EXPECT_EQ(hbm, SelectObject(hdc, hDefault));
    DeleteObject(hbm);
    DeleteDC(hdc);
}

TEST_F(GdiObjects, GetObjectDescribesAScreenBitmap) {
    HDC hdcScreen = GetDC(NULL);
    HBITMAP hbm = CreateCompatibleBitmap(hdcScreen, 7, 3);
    BITMAP bm;
    // The 0xCC fill makes the zero checks below mean something: bmType and bmBits read as 0 only
    // if GetObjectA wrote them.
    memset(&bm, 0xCC, sizeof(bm));
    // With no buffer the call returns the size it needs. A buffer one byte short gets 0 rather
    // than a partial structure.
    EXPECT_EQ((int)sizeof(BITMAP), GetObjectA(hbm, 0, NULL));
    EXPECT_EQ(0, GetObjectA(hbm, (int)sizeof(BITMAP) - 1, &bm));
    EXPECT_EQ((int)sizeof(BITMAP), GetObjectA(hbm, sizeof(bm), &bm));
    EXPECT_EQ(0, bm.bmType);
    EXPECT_EQ(7, bm.bmWidth);
    EXPECT_EQ(3, bm.bmHeight);
    // Seven pixels of 4 bytes each make a 28-byte row.
    EXPECT_EQ(28, bm.bmWidthBytes);
    EXPECT_EQ(1, bm.bmPlanes);
    EXPECT_EQ(32, bm.bmBitsPixel);
    EXPECT_EQ(nullptr, bm.bmBits);
    // At 4 bytes a pixel this would take 40,000,000,000 bytes, more than a 32-bit size can hold,
    // so creation has to fail with NULL.
    EXPECT_EQ(nullptr, CreateCompatibleBitmap(hdcScreen, 100000, 100000));
    // A negative size counts as its magnitude, but INT32_MIN has no positive counterpart in 32
    // bits.
    EXPECT_EQ(nullptr, CreateCompatibleBitmap(hdcScreen, INT32_MIN, 1));
    DeleteObject(hbm);
    ReleaseDC(NULL, hdcScreen);
}

// A memory DC starts with a 1 x 1 black monochrome bitmap and makes
// monochrome bitmaps while it holds it; a size of zero gives 1 x 1
// monochrome anywhere, a negative one counts as its magnitude. Colours
// written into them turn black or white.
TEST_F(GdiObjects, MonochromeBitmaps) {
    // hdcMem has to keep its initial bitmap until the table is done, because its rows expect 1 bit
    // per pixel.
    HDC hdcScreen = GetDC(NULL), hdcMem = CreateCompatibleDC(hdcScreen);
    HBITMAP hbmColour = CreateCompatibleBitmap(hdcScreen, 4, 1);
    const struct {
        HDC hdc;
        int cx, cy;
        // Monochrome rows are padded to 16 bits: 17 pixels need two words, so 4 bytes, and 3
        // pixels need one, so 2 bytes. At 32 bits a row is 4 bytes a pixel, so a width of 3 gives
        // 12.
        LONG nWidth, nHeight, nWidthBytes;
        WORD nBits;
    } kCases[] = {{hdcMem, 17, 2, 17, 2, 4, 1},     {hdcMem, 0, 0, 1, 1, 2, 1},
                  {hdcScreen, 3, 0, 1, 1, 2, 1},    {hdcScreen, 3, 2, 3, 2, 12, 32},
                  {hdcMem, 0, 5, 1, 1, 2, 1},       {hdcScreen, -1, 3, 1, 3, 4, 32},
                  {hdcScreen, -2, -5, 2, 5, 8, 32}, {hdcMem, 3, -1, 3, 1, 2, 1},
                  {hdcScreen, -3, 0, 1, 1, 2, 1}};
    for (const auto &c : kCases) {
        HBITMAP hbm = CreateCompatibleBitmap(c.hdc, c.cx, c.cy);
        BITMAP bm = {};
        ASSERT_EQ((int)sizeof(bm), GetObjectA(hbm, sizeof(bm), &bm)) << c.cx << "x" << c.cy;
        EXPECT_EQ(c.nWidth, bm.bmWidth);
        EXPECT_EQ(c.nHeight, bm.bmHeight);
        EXPECT_EQ(c.nWidthBytes, bm.bmWidthBytes);
        EXPECT_EQ(c.nBits, bm.bmBitsPixel);
        DeleteObject(hbm);
    }
    // With a colour bitmap selected, the same memory DC now makes 32-bit bitmaps, even at 1 x 1. A
    // size of one is thus not treated like a size of zero.
    HGDIOBJ hDefault = SelectObject(hdcMem, hbmColour);
    EXPECT_EQ(std::vector<uint32_t>{0u}, ReadBitmap((HBITMAP)hDefault, 1, 1));  // black
    HBITMAP hbmFromColourDc = CreateCompatibleBitmap(hdcMem, 1, 1);
    BITMAP bm = {};
    GetObjectA(hbmFromColourDc, sizeof(bm), &bm);
    EXPECT_EQ(32, bm.bmBitsPixel);
    DeleteObject(hbmFromColourDc);
    // The monochrome default has to be back before hbmMono is created, or that bitmap would be
    // 32-bit. This also releases hbmColour, which hdcSrc selects later.
    SelectObject(hdcMem, hDefault);
    // SetDIBits takes the nearer of black and white; BitBlt makes white only
    // of the background colour, white.
    const std::vector<uint32_t> colours = {0xFFFFFF, 0x808080, 0x7F7F7F, 0xFFFFFE};
    HBITMAP hbmMono = CreateCompatibleBitmap(hdcMem, 4, 1);
    BITMAPINFO bmi = {};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    // The cut lies between 0x7F7F7F, which turns black, and 0x808080, which turns white.
    SetDIBits(NULL, hbmMono, 0, 1, colours.data(), &bmi, DIB_RGB_COLORS);
    EXPECT_EQ((std::vector<uint32_t>{0xFFFFFF, 0xFFFFFF, 0, 0xFFFFFF}), ReadBitmap(hbmMono, 4, 1));
    SetDIBits(NULL, hbmColour, 0, 1, colours.data(), &bmi, DIB_RGB_COLORS);
    HDC hdcSrc = CreateCompatibleDC(hdcScreen);
    HGDIOBJ hOldSrc = SelectObject(hdcSrc, hbmColour);
    SelectObject(hdcMem, hbmMono);
    // The source holds the same four colours, but 0x808080 and even 0xFFFFFE, one bit away from
    // white, now come out black.
    EXPECT_TRUE(BitBlt(hdcMem, 0, 0, 4, 1, hdcSrc, 0, 0, SRCCOPY));
    SelectObject(hdcMem, hDefault);
    SelectObject(hdcSrc, hOldSrc);
    EXPECT_EQ((std::vector<uint32_t>{0xFFFFFF, 0, 0, 0}), ReadBitmap(hbmMono, 4, 1));
    DeleteDC(hdcSrc);
    DeleteObject(hbmMono);
    DeleteObject(hbmColour);
    DeleteDC(hdcMem);
    ReleaseDC(NULL, hdcScreen);
}

TEST_F(GdiObjects, ABitmapLivesInOneDcAtATime) {
    HDC hdcA = CreateCompatibleDC(NULL), hdcB = CreateCompatibleDC(NULL);
    HBITMAP hbm = CreateCompatibleBitmap(hdcA, 2, 2);
    HGDIOBJ hDefault = SelectObject(hdcA, hbm);
    EXPECT_EQ(nullptr, SelectObject(hdcB, hbm));
    // The return value is the previous bitmap, which here is hbm itself.
    EXPECT_EQ(hbm, SelectObject(hdcA, hbm));  // again into the same DC is fine
    SelectObject(hdcA, hDefault);
    EXPECT_NE(nullptr, SelectObject(hdcB, hbm));
    // hbm is still selected in hdcB here. That the first DeleteObject succeeds and the second
    // fails shows the bitmap was destroyed at once, not kept waiting for a DC.
    EXPECT_TRUE(DeleteDC(hdcB));  // deleting the DC hands the bitmap back
    EXPECT_TRUE(DeleteObject(hbm));
    EXPECT_FALSE(DeleteObject(hbm));
    DeleteDC(hdcA);
}

// DeleteObject on a selected bitmap succeeds; the bitmap stays the DC's
// drawing target and goes when the DC selects another, or is deleted.
TEST_F(GdiObjects, ADeletedBitmapGoesWhenItsDcLetsItGo) {
    // Both ways of letting go are run: selecting another bitmap, then deleting the DC.
    for (bool bDeleteDc : {false, true}) {
        HDC hdc = CreateCompatibleDC(NULL);
        HBITMAP hbm = MakePatternBitmap(2, 1, [](int, int) { return 0x00123456u; });
        HGDIOBJ hDefault = SelectObject(hdc, hbm);
        EXPECT_TRUE(DeleteObject(hbm));
        EXPECT_FALSE(DeleteObject(hbm));  // once
        // The two are the DC and the bitmap awaiting its end; the stock default bitmap is not
        // counted.
        EXPECT_EQ(2u, HeadlessLiveGdiObjects());
        BITMAP bm;
        EXPECT_EQ((int)sizeof(bm), GetObjectA(hbm, sizeof(bm), &bm));
        EXPECT_EQ((std::vector<uint32_t>{0x00123456u, 0x00123456u}), ReadBitmap(hbm, 2, 1));
        EXPECT_EQ(hbm, SelectObject(hdc, hbm));  // reselecting it keeps it
        if (bDeleteDc) {
            EXPECT_TRUE(DeleteDC(hdc));
        } else {
            // The old handle is still returned, although this call is what ends the bitmap.
            EXPECT_EQ(hbm, SelectObject(hdc, hDefault));
        }
        // After a reselect the DC itself remains, so 1; after DeleteDC nothing does.
        EXPECT_EQ(bDeleteDc ? 0u : 1u, HeadlessLiveGdiObjects()) << bDeleteDc;
        EXPECT_EQ(0, GetObjectA(hbm, sizeof(bm), &bm));
        EXPECT_FALSE(DeleteObject(hbm));
        if (!bDeleteDc) DeleteDC(hdc);
    }
}

TEST_F(GdiObjects, StaleAndBogusHandlesFailCleanly) {
    HDC hdc = CreateCompatibleDC(NULL);
    HBITMAP hbm = CreateCompatibleBitmap(hdc, 2, 2);
    DeleteDC(hdc);
    DeleteObject(hbm);
    // New objects never take over an old handle.
    HDC hdcNew = CreateCompatibleDC(NULL);
    HBITMAP hbmNew = CreateCompatibleBitmap(hdcNew, 2, 2);
    EXPECT_NE(hdc, hdcNew);
    EXPECT_NE(hbm, hbmNew);
    BITMAP bm;
    HGDIOBJ hBogus = (HGDIOBJ)(uintptr_t)0x1234;
    EXPECT_EQ(0, GetObjectA(hbm, sizeof(bm), &bm));
    EXPECT_EQ(0, GetObjectA(hBogus, sizeof(bm), &bm));
    // Each of these two calls pairs one good handle with one bad one, so both arguments are shown
    // to be checked.
    EXPECT_EQ(nullptr, SelectObject(hdc, hbmNew));
    EXPECT_EQ(nullptr, SelectObject(hdcNew, hBogus));
    EXPECT_FALSE(DeleteObject(hbm));
    EXPECT_FALSE(DeleteObject(hBogus));
    EXPECT_FALSE(DeleteObject(hdcNew));  // a DC is not deleted by DeleteObject
    EXPECT_FALSE(DeleteDC(hdc));
    EXPECT_EQ(nullptr, CreateCompatibleDC(hdc));
    EXPECT_EQ(nullptr, CreateCompatibleBitmap(hdc, 2, 2));
    EXPECT_EQ(0, ReleaseDC(NULL, hdcNew));  // a memory DC is not released
    // hdcNew and hbmNew are the two: none of the failed calls destroyed them or left a new object
    // behind.
    EXPECT_EQ(2u, HeadlessLiveGdiObjects());
    DeleteObject(hbmNew);
    DeleteDC(hdcNew);
}

TEST_F(GdiObjects, StockBrushesAreNeverDeleted) {
    HGDIOBJ hWhite = GetStockObject(WHITE_BRUSH), hBlack = GetStockObject(BLACK_BRUSH);
    ASSERT_NE(nullptr, hWhite);
    EXPECT_NE(hWhite, hBlack);
    EXPECT_EQ(nullptr, GetStockObject(99));
    HDC hdc = CreateCompatibleDC(NULL);
    EXPECT_EQ(hWhite, SelectObject(hdc, hBlack));  // a DC starts with the white brush
    EXPECT_EQ(hBlack, SelectObject(hdc, hWhite));
    // Deletion reports success but has no effect: the next line gets the same handle again, and
    // the count after it covers just the DC.
    EXPECT_TRUE(DeleteObject(hWhite));
    EXPECT_EQ(hWhite, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(1u, HeadlessLiveGdiObjects());
    DeleteDC(hdc);
}

TEST_F(GdiObjects, GetObjectDescribesStockBrushes) {
    const struct {
        int nBrush;
        COLORREF color;
    } kBrushes[] = {{WHITE_BRUSH, 0x00FFFFFF}, {BLACK_BRUSH, 0}};
    for (const auto &b : kBrushes) {
        LOGBRUSH lb;
        // Black and lbHatch are both expected to be 0, so a zeroed structure would hide a field
        // that was not written.
        memset(&lb, 0xCC, sizeof(lb));
        HGDIOBJ h = GetStockObject(b.nBrush);
        EXPECT_EQ((int)sizeof(LOGBRUSH), GetObjectA(h, 0, NULL));
        // The length rule is the one for bitmaps, measured against LOGBRUSH: the kind of object
        // decides the size needed.
        EXPECT_EQ(0, GetObjectA(h, (int)sizeof(LOGBRUSH) - 1, &lb));
        ASSERT_EQ((int)sizeof(LOGBRUSH), GetObjectA(h, sizeof(lb), &lb));
        EXPECT_EQ((UINT)BS_SOLID, lb.lbStyle);
        EXPECT_EQ(b.color, lb.lbColor);
        EXPECT_EQ(0u, lb.lbHatch);
    }
}

}  // namespace
