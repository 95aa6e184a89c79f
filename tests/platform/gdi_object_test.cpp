// GDI object rules: selection, deletion, stock objects, stale handles.
#include <string.h>

#include "platform_fixture.h"

namespace {

using GdiObjects = PlatformTest;

TEST_F(GdiObjects, MemoryDcStartsWithAOnePixelBitmap) {
    HDC hdc = CreateCompatibleDC(NULL);
    HBITMAP hbm = CreateCompatibleBitmap(hdc, 2, 2);
    HGDIOBJ hDefault = SelectObject(hdc, hbm);
    ASSERT_NE(nullptr, hDefault);
    BITMAP bm = {};
    EXPECT_EQ((int)sizeof(BITMAP), GetObjectA(hDefault, sizeof(bm), &bm));
    EXPECT_EQ(1, bm.bmWidth);
    EXPECT_EQ(1, bm.bmHeight);
    EXPECT_TRUE(DeleteObject(hDefault));  // stock: succeeds and stays usable
    EXPECT_EQ(hbm, SelectObject(hdc, hDefault));
    DeleteObject(hbm);
    DeleteDC(hdc);
}

TEST_F(GdiObjects, GetObjectDescribesAScreenBitmap) {
    HDC hdcScreen = GetDC(NULL);
    HBITMAP hbm = CreateCompatibleBitmap(hdcScreen, 7, 3);
    BITMAP bm;
    memset(&bm, 0xCC, sizeof(bm));
    EXPECT_EQ((int)sizeof(BITMAP), GetObjectA(hbm, 0, NULL));
    EXPECT_EQ(0, GetObjectA(hbm, (int)sizeof(BITMAP) - 1, &bm));
    EXPECT_EQ((int)sizeof(BITMAP), GetObjectA(hbm, sizeof(bm), &bm));
    EXPECT_EQ(0, bm.bmType);
    EXPECT_EQ(7, bm.bmWidth);
    EXPECT_EQ(3, bm.bmHeight);
    EXPECT_EQ(28, bm.bmWidthBytes);
    EXPECT_EQ(1, bm.bmPlanes);
    EXPECT_EQ(32, bm.bmBitsPixel);
    EXPECT_EQ(nullptr, bm.bmBits);
    EXPECT_EQ(nullptr, CreateCompatibleBitmap(hdcScreen, 0, 3));
    EXPECT_EQ(nullptr, CreateCompatibleBitmap(hdcScreen, 3, -1));
    EXPECT_EQ(nullptr, CreateCompatibleBitmap(hdcScreen, 100000, 100000));
    DeleteObject(hbm);
    ReleaseDC(NULL, hdcScreen);
}

TEST_F(GdiObjects, ABitmapLivesInOneDcAtATimeAndIsNotDeletedThere) {
    HDC hdcA = CreateCompatibleDC(NULL), hdcB = CreateCompatibleDC(NULL);
    HBITMAP hbm = CreateCompatibleBitmap(hdcA, 2, 2);
    HGDIOBJ hDefault = SelectObject(hdcA, hbm);
    EXPECT_EQ(nullptr, SelectObject(hdcB, hbm));
    EXPECT_EQ(hbm, SelectObject(hdcA, hbm));  // again into the same DC is fine
    EXPECT_FALSE(DeleteObject(hbm));
    EXPECT_EQ(2u + 1u, HeadlessLiveGdiObjects());
    SelectObject(hdcA, hDefault);
    EXPECT_NE(nullptr, SelectObject(hdcB, hbm));
    EXPECT_TRUE(DeleteDC(hdcB));  // deleting the DC hands the bitmap back
    EXPECT_TRUE(DeleteObject(hbm));
    EXPECT_FALSE(DeleteObject(hbm));
    DeleteDC(hdcA);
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
    EXPECT_EQ(nullptr, SelectObject(hdc, hbmNew));
    EXPECT_EQ(nullptr, SelectObject(hdcNew, hBogus));
    EXPECT_FALSE(DeleteObject(hbm));
    EXPECT_FALSE(DeleteObject(hBogus));
    EXPECT_FALSE(DeleteObject(hdcNew));  // a DC is not deleted by DeleteObject
    EXPECT_FALSE(DeleteDC(hdc));
    EXPECT_EQ(nullptr, CreateCompatibleDC(hdc));
    EXPECT_EQ(nullptr, CreateCompatibleBitmap(hdc, 2, 2));
    EXPECT_EQ(0, ReleaseDC(NULL, hdcNew));  // a memory DC is not released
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
        memset(&lb, 0xCC, sizeof(lb));
        HGDIOBJ h = GetStockObject(b.nBrush);
        EXPECT_EQ((int)sizeof(LOGBRUSH), GetObjectA(h, 0, NULL));
        EXPECT_EQ(0, GetObjectA(h, (int)sizeof(LOGBRUSH) - 1, &lb));
        ASSERT_EQ((int)sizeof(LOGBRUSH), GetObjectA(h, sizeof(lb), &lb));
        EXPECT_EQ((UINT)BS_SOLID, lb.lbStyle);
        EXPECT_EQ(b.color, lb.lbColor);
        EXPECT_EQ(0u, lb.lbHatch);
    }
}

}  // namespace
