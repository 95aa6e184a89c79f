// SPDX-License-Identifier: MIT
// The platform test fixture.
#include "platform_fixture.h"

#include "platform_control.h"

// Gives each test a freshly reset platform, a window that logs its messages, and pixel
// conversions. MakeWindow ties its windows to RecordingProc, and DispatchMessageA, called from
// Pump or a test, brings messages there. The log is global because a window procedure is a plain
// function that gets no fixture pointer.
MESSAGE_LOG g_log;

// Logs before asking the handler, so answered messages are recorded as well. A handler that
// returns false leaves the reply to DefWindowProcA, and r is ignored.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    g_log.msgs.push_back(uMsg);
    LRESULT r = 0;
    if (g_log.handler && g_log.handler(hwnd, uMsg, wParam, lParam, &r)) return r;
    return DefWindowProcA(hwnd, uMsg, wParam, lParam);
}

void PlatformTest::SetUp() {
    HeadlessReset(1024, 768);
    g_log = MESSAGE_LOG{};
}

// Drops the handler before the reset, since it may refer to locals of the finished test. Blocks
// and GDI objects stay counted across a reset, so it cannot hide a leak.
void PlatformTest::TearDown() {
    g_log = MESSAGE_LOG{};
    HeadlessReset(1024, 768);
    EXPECT_EQ(0u, HeadlessLiveGdiObjects()) << "a GDI object was not given back";
    EXPECT_EQ(0u, HeadlessLiveHeapBlocks()) << "a heap block was not given back";
}

HWND PlatformTest::MakeWindow(DWORD dwStyle, int x, int y, int cx, int cy, DWORD dwExStyle) {
    // GoogleTest builds a new fixture object for each test, so the class is registered again after
    // each SetUp.
    if (!bClassRegistered_) {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = "TestWindow";
        EXPECT_NE(0, RegisterClassExA(&wc));
        bClassRegistered_ = true;
    }
    return CreateWindowExA(dwExStyle, "TestWindow", "Test", dwStyle, x, y, cx, cy, NULL, NULL,
                           GetModuleHandleA(NULL), NULL);
}

int PlatformTest::Pump(void) {
    int n = 0;
    while (PlatformHasWork()) {
        MSG msg;
        // Stops on WM_QUIT (0) and on an error (-1); neither is dispatched or counted.
        if (GetMessageA(&msg, NULL, 0, 0) <= 0) break;
        DispatchMessageA(&msg);
        ++n;
    }
    return n;
}

HBITMAP MakePatternBitmap(int w, int h, const std::function<uint32_t(int, int)> &fn) {
    std::vector<BYTE> bgr((size_t)w * 3 * (size_t)h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t p = fn(x, y);
            // Rows are packed without padding: 0x00112233 is stored as 33, 22, 11.
            BYTE *q = &bgr[((size_t)y * (size_t)w + (size_t)x) * 3];
            q[0] = (BYTE)p;
            q[1] = (BYTE)(p >> 8);
            q[2] = (BYTE)(p >> 16);
        }
    }
    return HeadlessMakeBitmap(w, h, bgr.data(), w * 3);
}

std::vector<uint32_t> ReadBitmap(HBITMAP hbm, int w, int h) {
    std::vector<uint32_t> px((size_t)w * (size_t)h, 0xDEADBEEFu);
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // A negative height asks for top-down rows, so px[y * w + x] is pixel (x, y).
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    HDC hdc = CreateCompatibleDC(NULL);
    EXPECT_EQ(h, GetDIBits(hdc, hbm, 0, (UINT)h, px.data(), &bmi, DIB_RGB_COLORS));
    DeleteDC(hdc);
    return px;
}

std::vector<uint32_t> ReadClient(HWND hwnd) {
    RECT rc = {};
    GetClientRect(hwnd, &rc);
    int w = rc.right, h = rc.bottom;
    std::vector<BYTE> bgr((size_t)w * 3 * (size_t)h);
    EXPECT_TRUE(HeadlessReadClient(hwnd, bgr.data(), w * 3));
    std::vector<uint32_t> px((size_t)w * (size_t)h);
    for (size_t i = 0; i < px.size(); ++i) {
        px[i] = (uint32_t)bgr[3 * i] | ((uint32_t)bgr[3 * i + 1] << 8) |
                ((uint32_t)bgr[3 * i + 2] << 16);
    }
    return px;
}
