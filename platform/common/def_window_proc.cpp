// SPDX-License-Identifier: MIT
// DefWindowProcA: the default handling the project relies on.
#include "gdi.h"
#include "window_ops.h"

namespace {

const LPARAM kAltDown = (LPARAM)1 << 29;  // WM_SYSKEYDOWN context code: Alt is held

LRESULT EraseBackground(HWND hwnd, HDC hdc) {
    const WINDOW_REC *pw = FindWindowRec(hwnd);
    uint32_t color;
    SURFACE surf;
    if (pw == NULL || !StockBrushColor(pw->hbrBackground, &color) || !DcSurface(hdc, &surf)) {
        return 0;
    }
    RECT rcAll = {0, 0, surf.cx, surf.cy};
    SurfaceFill(&surf, &rcAll, color);
    return 1;
}

}  // namespace

// No message the stand-in handles carries text, so both forms are one.
LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hWnd, Msg, wParam, lParam);
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_ERASEBKGND: return EraseBackground(hWnd, (HDC)wParam);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (BeginPaint(hWnd, &ps) != NULL) EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_SYSKEYDOWN:
        // Posted, so the close comes after the key's own messages.
        if (wParam == VK_F4 && (lParam & kAltDown)) PostMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(hWnd, WM_CLOSE, 0, 0);
        return 0;
    default: return 0;
    }
}
