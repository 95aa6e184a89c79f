// SPDX-License-Identifier: MIT
// What the SDL2 back end costs by itself: a window of the demo's size whose
// 30 ms timer does the demo's hand-over without the engine. Run through
// cpu.sh with PELLUNA_FLOOR set to
//   idle    the timer procedure returns at once (waking up is all);
//   memory  a new 24-bit frame each tick (every pixel changed), SetDIBits
//           into a bitmap and BitBlt onto a second bitmap;
//   window  the same frame BitBlt onto the window, which presents it.
// Escape ends it.
#include <stdlib.h>
#include <string.h>

#include "pelluna/win32.h"

namespace {

const int kWidth = 320, kHeight = 224;
const int kStride = kWidth * 3;

enum FLOOR_MODE { FLOOR_IDLE, FLOOR_MEMORY, FLOOR_WINDOW };

FLOOR_MODE g_mode;
HDC g_hdcFrame, g_hdcCopy;
HBITMAP g_hbmFrame;
BITMAPINFO g_bmi;
BYTE g_frame[kHeight][kStride];
DWORD g_nTicks;

FLOOR_MODE ModeFromEnvironment(void) {
    const char *psz = getenv("PELLUNA_FLOOR");
    if (psz && strcmp(psz, "memory") == 0) return FLOOR_MEMORY;
    if (psz && strcmp(psz, "window") == 0) return FLOOR_WINDOW;
    return FLOOR_IDLE;
}

LRESULT CALLBACK FloorWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_KEYDOWN && wParam == VK_ESCAPE) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (uMsg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, uMsg, wParam, lParam);
}

VOID CALLBACK FloorTick(HWND hwnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime) {
    (void)uMsg;
    (void)idEvent;
    (void)dwTime;
    if (g_mode == FLOOR_IDLE) return;
    ++g_nTicks;
    for (int y = 0; y < kHeight; ++y)
        memset(g_frame[y], (int)((g_nTicks * 7 + (DWORD)y) & 0xFF), kStride);
    SetDIBits(g_hdcFrame, g_hbmFrame, 0, kHeight, g_frame, &g_bmi, DIB_RGB_COLORS);
    if (g_mode == FLOOR_MEMORY) {
        BitBlt(g_hdcCopy, 0, 0, kWidth, kHeight, g_hdcFrame, 0, 0, SRCCOPY);
        return;
    }
    HDC hdc = GetDC(hwnd);
    BitBlt(hdc, 0, 0, kWidth, kHeight, g_hdcFrame, 0, 0, SRCCOPY);
    ReleaseDC(hwnd, hdc);
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd) {
    (void)hPrevInstance;
    (void)lpCmdLine;
    g_mode = ModeFromEnvironment();
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = FloorWndProc;
    wc.hInstance = hInstance;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "PellunaFloor";
    if (!RegisterClassExA(&wc)) return 1;
    // The title starts with "Pelluna", which is how cpu.sh finds the window.
    HWND hwnd = CreateWindowExA(0, "PellunaFloor", "Pelluna floor", WS_POPUPWINDOW, 0, 0,
                                kWidth + 2, kHeight + 2, NULL, NULL, hInstance, NULL);
    if (!hwnd) return 1;
    HDC hdc = GetDC(hwnd);
    g_hdcFrame = CreateCompatibleDC(hdc);
    g_hdcCopy = CreateCompatibleDC(hdc);
    g_hbmFrame = CreateCompatibleBitmap(hdc, kWidth, kHeight);
    HBITMAP hbmCopy = CreateCompatibleBitmap(hdc, kWidth, kHeight);
    ReleaseDC(hwnd, hdc);
    SelectObject(g_hdcFrame, g_hbmFrame);
    SelectObject(g_hdcCopy, hbmCopy);
    g_bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    g_bmi.bmiHeader.biWidth = kWidth;
    g_bmi.bmiHeader.biHeight = -kHeight;
    g_bmi.bmiHeader.biPlanes = 1;
    g_bmi.bmiHeader.biBitCount = 24;
    g_bmi.bmiHeader.biCompression = BI_RGB;
    int cxScreen = GetSystemMetrics(SM_CXSCREEN), cyScreen = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(hwnd, HWND_TOPMOST, (cxScreen - kWidth) / 2, (cyScreen - kHeight) / 2, kWidth + 2,
                 kHeight + 2, SWP_SHOWWINDOW);
    ShowWindow(hwnd, nShowCmd);
    UpdateWindow(hwnd);
    SetTimer(hwnd, 1, 30, FloorTick);
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    DeleteDC(g_hdcFrame);
    DeleteDC(g_hdcCopy);
    DeleteObject(g_hbmFrame);
    DeleteObject(hbmCopy);
    return (int)msg.wParam;
}
