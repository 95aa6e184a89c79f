// Window placement, size, z-order and visibility.
#include <stdlib.h>

#include "backend.h"
#include "block_memory.h"
#include "gdi.h"
#include "window_ops.h"

namespace {

bool ValidInsertAfter(HWND h) {
    return h == HWND_TOP || h == HWND_TOPMOST || h == HWND_NOTOPMOST || FindWindowRec(h) != NULL;
}

int ClientSide(int nOuter, int cxBorder) {
    return nOuter > 2 * cxBorder ? nOuter - 2 * cxBorder : 0;
}

// Resizes the outer rectangle to cx x cy; the client pixels start over in the background.
bool Resize(WINDOW_REC *pw, int cx, int cy) {
    WINDOW_STATE &st = pw->st;
    int cxClient = ClientSide(cx, st.cxBorder), cyClient = ClientSide(cy, st.cxBorder);
    uint32_t *pPixels = NULL;
    if (cxClient > 0 && cyClient > 0) {
        pPixels = AllocPixels(cxClient, cyClient, BackgroundColor(pw));
        if (pPixels == NULL) return false;
    }
    if (!pw->bLent) BlockFree(st.pPixels);
    pw->bLent = false;
    st.pPixels = pPixels;
    st.cxPitch = cxClient;
    st.cxClient = cxClient;
    st.cyClient = cyClient;
    ValidateWindow(pw);
    InvalidateWindow(pw, NULL, true);
    return true;
}

void SetTopmost(WINDOW_REC *pw, bool bTopmost) {
    pw->st.bTopmost = bTopmost ? TRUE : FALSE;
    if (bTopmost) {
        pw->st.dwExStyle |= WS_EX_TOPMOST;
    } else {
        pw->st.dwExStyle &= ~(DWORD)WS_EX_TOPMOST;
    }
}

}  // namespace

bool OuterRectFits(int x, int y, int cx, int cy) {
    return cx >= 0 && cy >= 0 && cx <= PLATFORM_MAX_SIDE && cy <= PLATFORM_MAX_SIDE &&
           (int64_t)x + cx <= INT32_MAX && (int64_t)y + cy <= INT32_MAX;
}

uint32_t BackgroundColor(const WINDOW_REC *pw) {
    uint32_t color = 0;
    return StockBrushColor(pw->hbrBackground, &color) ? color : 0;
}

bool SetVisible(WINDOW_REC *pw, bool bVisible) {
    if ((pw->st.bVisible != FALSE) == bVisible) return false;
    pw->st.bVisible = bVisible ? TRUE : FALSE;
    if (bVisible) {
        pw->st.dwStyle |= WS_VISIBLE;
        InvalidateWindow(pw, NULL, true);
    } else {
        pw->st.dwStyle &= ~(DWORD)WS_VISIBLE;
    }
    return true;
}

void EraseNow(HWND hwnd) {
    WINDOW_REC *pw = FindWindowRec(hwnd);
    if (pw == NULL || !pw->st.bVisible || !pw->bUpdate || !pw->bErase) return;
    HDC hdc = NewPaintDc(hwnd, pw);
    bool bErased = SendMessageA(hwnd, WM_ERASEBKGND, (WPARAM)hdc, 0) != 0;
    FreeDc(hdc);
    // Not erased: BeginPaint asks again and reports it in fErase.
    if (bErased && (pw = FindWindowRec(hwnd)) != NULL) pw->bErase = false;
}

bool SendPlacement(HWND hwnd, bool bMoved, bool bSized) {
    const WINDOW_REC *pw = FindWindowRec(hwnd);
    if (pw != NULL && bMoved) {
        // The low 16 bits of each coordinate, as the message carries them;
        // unsigned, so a window at the far edge cannot overflow.
        WORD x = (WORD)((uint32_t)pw->st.rcWindow.left + (uint32_t)pw->st.cxBorder);
        WORD y = (WORD)((uint32_t)pw->st.rcWindow.top + (uint32_t)pw->st.cxBorder);
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
        pw = FindWindowRec(hwnd);
    }
    if (pw != NULL && bSized) {
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(pw->st.cxClient, pw->st.cyClient));
        pw = FindWindowRec(hwnd);
    }
    return pw != NULL;
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    WINDOW_REC *pw = FindWindowRec(hWnd);
    if (pw == NULL) return FALSE;
    BOOL bWasVisible = pw->st.bVisible;
    bool bShow = nCmdShow != SW_HIDE;
    if ((bWasVisible != FALSE) == bShow) return bWasVisible;
    // Not for SW_SHOWNORMAL, as documented.
    if (nCmdShow != SW_SHOWNORMAL) SendMessageA(hWnd, WM_SHOWWINDOW, bShow ? TRUE : FALSE, 0);
    if ((pw = FindWindowRec(hWnd)) == NULL) return bWasVisible;
    SetVisible(pw, bShow);
    BackendWindowChanged(hWnd);
    EraseNow(hWnd);
    return bWasVisible;
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                         UINT uFlags) {
    WINDOW_REC *pw = FindWindowRec(hWnd);
    if (pw == NULL) return FALSE;
    if (!(uFlags & SWP_NOZORDER) && !ValidInsertAfter(hWndInsertAfter)) return FALSE;
    RECT &rc = pw->st.rcWindow;
    if (uFlags & SWP_NOMOVE) {
        X = rc.left;
        Y = rc.top;
    }
    if (uFlags & SWP_NOSIZE) {
        cx = rc.right - rc.left;
        cy = rc.bottom - rc.top;
    }
    cx = cx < 0 ? 0 : cx;
    cy = cy < 0 ? 0 : cy;
    if (!OuterRectFits(X, Y, cx, cy)) return FALSE;
    bool bMoved = X != rc.left || Y != rc.top;
    bool bSized = cx != rc.right - rc.left || cy != rc.bottom - rc.top;
    if (bSized && !Resize(pw, cx, cy)) return FALSE;
    rc = RECT{X, Y, X + cx, Y + cy};
    if (!(uFlags & SWP_NOZORDER)) {
        if (hWndInsertAfter == HWND_TOPMOST) SetTopmost(pw, true);
        if (hWndInsertAfter == HWND_NOTOPMOST) SetTopmost(pw, false);
    }
    if (uFlags & SWP_SHOWWINDOW) {
        SetVisible(pw, true);
    } else if (uFlags & SWP_HIDEWINDOW) {
        SetVisible(pw, false);
    }
    BackendWindowChanged(hWnd);
    EraseNow(hWnd);
    SendPlacement(hWnd, bMoved, bSized);
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hWnd, RECT *lpRect) {
    const WINDOW_REC *pw = FindWindowRec(hWnd);
    if (pw == NULL || lpRect == NULL) return FALSE;
    *lpRect = pw->st.rcWindow;
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, RECT *lpRect) {
    const WINDOW_REC *pw = FindWindowRec(hWnd);
    if (pw == NULL || lpRect == NULL) return FALSE;
    *lpRect = RECT{0, 0, pw->st.cxClient, pw->st.cyClient};
    return TRUE;
}
