// SPDX-License-Identifier: MIT
// Client pixels that live in memory a back end lends: drawing gives the
// same pixels as on the common part's own memory, stays inside the client's
// width, and stops using the memory once it is taken back or the client is
// resized.
#include <algorithm>

#include "platform_fixture.h"
#include "window_state.h"

namespace {

using WindowPixels = PlatformTest;

const int kW = 37, kH = 9;  // client size; wider than one compare block
const int kPitch = kW + 5;
const uint32_t kGuard = 0xA5A5A5A5u;  // the lent rows' padding, never a screen pixel

uint32_t Pattern(int x, int y) { return (uint32_t)(x * 0x010203 + y * 0x300000) & 0xFFFFFFu; }

// The same drawing on any window: an erase, a copy from a bitmap, a copy
// within the window downwards (rows read bottom-up) and to the left.
void Draw(HWND hwnd, HDC hdcMem) {
    RECT rc = {2, 1, 30, 7};
    InvalidateRect(hwnd, &rc, TRUE);
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);  // erases the update
    EndPaint(hwnd, &ps);
    HDC hdc = GetDC(hwnd);
    EXPECT_TRUE(BitBlt(hdc, 3, 2, kW, kH, hdcMem, 1, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(hdc, 0, 2, kW, kH - 2, hdc, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(hdc, 0, 0, kW - 4, kH, hdc, 4, 0, SRCCOPY));
    ReleaseDC(hwnd, hdc);
}

bool GuardsIntact(const std::vector<uint32_t> &store) {
    for (int y = 0; y < kH; ++y) {
        for (int x = kW; x < kPitch; ++x) {
            if (store[(size_t)(y * kPitch + x)] != kGuard) return false;
        }
    }
    return true;
}

TEST_F(WindowPixels, LentMemoryDrawsLikeTheCommonPartsOwn) {
    HWND hwndOwn = MakeWindow(WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, kW + 2, kH + 2);
    HWND hwndLent = MakeWindow(WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, kW + 2, kH + 2);
    ASSERT_NE(nullptr, hwndLent);
    Pump();
    HBITMAP hbm = MakePatternBitmap(kW, kH, Pattern);
    HDC hdcMem = CreateCompatibleDC(NULL);
    HGDIOBJ hOld = SelectObject(hdcMem, hbm);
    HDC hdc = GetDC(hwndLent);
    BitBlt(hdc, 0, 0, kW, kH, hdcMem, 0, 0, SRCCOPY);
    ReleaseDC(hwndLent, hdc);
    const std::vector<uint32_t> before = ReadClient(hwndLent);

    std::vector<uint32_t> store((size_t)(kPitch * kH), kGuard);
    EXPECT_FALSE(PlatformWindowMovePixels(hwndLent, store.data(), kW - 1));  // rows too short
    EXPECT_FALSE(PlatformWindowMovePixels(NULL, store.data(), kPitch));
    ASSERT_TRUE(PlatformWindowMovePixels(hwndLent, store.data(), kPitch));
    EXPECT_EQ(store.data(), PlatformWindowState(hwndLent)->pPixels);
    EXPECT_EQ(kPitch, PlatformWindowState(hwndLent)->cxPitch);
    EXPECT_EQ(before, ReadClient(hwndLent));  // the values moved along
    // Draw on both windows from the same start, twice: lent, then taken back.
    hdc = GetDC(hwndOwn);
    BitBlt(hdc, 0, 0, kW, kH, hdcMem, 0, 0, SRCCOPY);
    ReleaseDC(hwndOwn, hdc);
    Draw(hwndOwn, hdcMem);
    Draw(hwndLent, hdcMem);
    EXPECT_EQ(ReadClient(hwndOwn), ReadClient(hwndLent));
    EXPECT_TRUE(GuardsIntact(store));
    for (int y = 0; y < kH; ++y) {
        EXPECT_TRUE(std::equal(store.begin() + y * kPitch, store.begin() + y * kPitch + kW,
                               ReadClient(hwndOwn).begin() + y * kW));
    }

    ASSERT_TRUE(PlatformWindowMovePixels(hwndLent, NULL, 0));
    EXPECT_NE(store.data(), PlatformWindowState(hwndLent)->pPixels);
    EXPECT_EQ(kW, PlatformWindowState(hwndLent)->cxPitch);
    const std::vector<uint32_t> taken = store;
    Draw(hwndOwn, hdcMem);
    Draw(hwndLent, hdcMem);
    EXPECT_EQ(ReadClient(hwndOwn), ReadClient(hwndLent));
    EXPECT_EQ(taken, store);  // no longer used

    // A resize takes lent memory back by itself; so does the window's end.
    ASSERT_TRUE(PlatformWindowMovePixels(hwndLent, store.data(), kPitch));
    const std::vector<uint32_t> lent = store;
    EXPECT_TRUE(SetWindowPos(hwndLent, NULL, 0, 0, kW + 1, kH + 1, SWP_NOMOVE | SWP_NOZORDER));
    EXPECT_EQ(kW - 1, PlatformWindowState(hwndLent)->cxPitch);
    Pump();
    Draw(hwndLent, hdcMem);
    EXPECT_EQ(lent, store);
    ASSERT_TRUE(PlatformWindowMovePixels(hwndLent, store.data(), kPitch));
    EXPECT_TRUE(DestroyWindow(hwndLent));  // frees nothing it does not own

    SelectObject(hdcMem, hOld);
    DeleteDC(hdcMem);
    DeleteObject(hbm);
    DestroyWindow(hwndOwn);
}

TEST_F(WindowPixels, WindowWithoutClientPixelsLendsNothing) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_BORDER, 0, 0, 2, 2);  // client 0 x 0
    ASSERT_NE(nullptr, hwnd);
    uint32_t store[4] = {};
    EXPECT_FALSE(PlatformWindowMovePixels(hwnd, store, 2));
    EXPECT_FALSE(PlatformWindowMovePixels(hwnd, NULL, 0));
    DestroyWindow(hwnd);
}

}  // namespace
