// SPDX-License-Identifier: MIT
// Window placement, size, z-order and visibility.
#include <stdlib.h>
#include <string.h>

#include "backend.h"
#include "block_memory.h"
#include "gdi.h"
#include "window_ops.h"

namespace {

// Moves, sizes, shows and hides top-level windows and keeps their records, pixels and update
// regions in step. SetWindowPos fills in what its flags leave alone, checks the rectangle, lets
// Resize rebuild the client, then tells the back end, erases and sends WM_MOVE and WM_SIZE.
// ShowWindow shares SetVisible and EraseNow with it. Sending a message can destroy the window, so
// records are looked up again by handle after a send.
bool ValidInsertAfter(HWND h) {
    return h == HWND_TOP || h == HWND_TOPMOST || h == HWND_NOTOPMOST || FindWindowRec(h) != NULL;
}

int ClientSide(int nOuter, int cxBorder) {
    return nOuter > 2 * cxBorder ? nOuter - 2 * cxBorder : 0;
}

// True when the class asks for the whole client to be redrawn after a
// change of width (CS_HREDRAW) or height (CS_VREDRAW).
bool RedrawsWhole(const WINDOW_REC *pw, int cxClient, int cyClient) {
    // The record holds only the class's name, so the style is looked up anew; a class not found
    // counts as having neither redraw flag.
    const WINDOW_CLASS_REC *pc = FindClass(pw->strClass.c_str());
    UINT uStyle = pc != NULL ? pc->style : 0;
    return ((uStyle & CS_HREDRAW) && cxClient != pw->st.cxClient) ||
           ((uStyle & CS_VREDRAW) && cyClient != pw->st.cyClient);
}

// The pixels both sizes share, from the old client into the new.
void KeepPixels(const WINDOW_STATE &st, uint32_t *pPixels, int cxClient, int cyClient) {
    // Either client may be empty and so have no pixels; then there is nothing to keep.
    if (st.pPixels == NULL || pPixels == NULL) return;
    int cx = cxClient < st.cxClient ? cxClient : st.cxClient;
    int cy = cyClient < st.cyClient ? cyClient : st.cyClient;
    // Goes row by row because the pitches differ: new rows are cxClient apart, while old ones are
    // cxPitch apart, which can be wider in lent memory.
    for (int y = 0; y < cy; ++y) {
        memcpy(pPixels + (size_t)y * (size_t)cxClient, st.pPixels + (size_t)y * (size_t)st.cxPitch,
               (size_t)cx * sizeof(uint32_t));
    }
}

// Resizes the outer rectangle to cx x cy. Unless the class redraws the
// whole client, the pixels both sizes share stay and only what is new is
// invalidated; the rest starts over in the background.
bool Resize(WINDOW_REC *pw, int cx, int cy) {
    WINDOW_STATE &st = pw->st;
    int cxClient = ClientSide(cx, st.cxBorder), cyClient = ClientSide(cy, st.cxBorder);
    uint32_t *pPixels = NULL;
    if (cxClient > 0 && cyClient > 0) {
        // Allocated before anything changes, so a failure leaves the window with its old size and
        // pixels.
        pPixels = AllocPixels(cxClient, cyClient, BackgroundColor(pw));
        if (pPixels == NULL) return false;
    }
    // Compares with the old client size, so it must run before st is updated.
    bool bWhole = RedrawsWhole(pw, cxClient, cyClient);
    // Reads the old pixels, so it must come before they are freed.
    if (!bWhole) KeepPixels(st, pPixels, cxClient, cyClient);
    // Growing from 100 x 80 to 120 x 90 gives the right strip (100, 0, 120, 90) and the bottom
    // strip (0, 80, 120, 90).
    RECT rcNewRight = {st.cxClient, 0, cxClient, cyClient};
    RECT rcNewBottom = {0, st.cyClient, cxClient, cyClient};
    if (!pw->bLent) BlockFree(st.pPixels);
    // The new pixels are always the common part's own, even if the old ones were lent; a back end
    // has to lend its memory again after a resize.
    pw->bLent = false;
    st.pPixels = pPixels;
    st.cxPitch = cxClient;
    st.cxClient = cxClient;
    st.cyClient = cyClient;
    // What was still to paint stays so, inside the new client.
    std::vector<RECT> update = pw->update;
    // Saved, like the region above, because ValidateWindow empties the update region before it is
    // rebuilt.
    bool bErase = pw->bErase;
    ValidateWindow(pw);
    for (const RECT &rc : bWhole ? std::vector<RECT>() : update) InvalidateWindow(pw, &rc, bErase);
    InvalidateWindow(pw, bWhole ? NULL : &rcNewRight, true);
    if (!bWhole) InvalidateWindow(pw, &rcNewBottom, true);
    return true;
}

// Keeps bTopmost and the WS_EX_TOPMOST bit in agreement; both must change together.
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
    // The sums are made in 64 bits, so x = INT32_MAX with cx = 1 is refused instead of
    // overflowing.
    return cx >= 0 && cy >= 0 && cx <= PLATFORM_MAX_SIDE && cy <= PLATFORM_MAX_SIDE &&
           (int64_t)x + cx <= INT32_MAX && (int64_t)y + cy <= INT32_MAX;
}

uint32_t BackgroundColor(const WINDOW_REC *pw) {
    uint32_t color = 0;
    return StockBrushColor(pw->hbrBackground, &color) ? color : 0;
}

bool SetVisible(WINDOW_REC *pw, bool bVisible) {
    // Showing a window that is already visible stops here, so it does not invalidate the client
    // again.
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
    // The DC lives just for this message and is freed below even if the handler destroyed the
    // window; pw may be stale by then and is looked up again.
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
        // If the WM_MOVE handler destroyed the window, WM_SIZE is not sent and the caller gets
        // false.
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
    // Nothing to change: no message is sent and the back end is not told.
    if ((bWasVisible != FALSE) == bShow) return bWasVisible;
    // Not for SW_SHOWNORMAL, as documented.
    if (nCmdShow != SW_SHOWNORMAL) SendMessageA(hWnd, WM_SHOWWINDOW, bShow ? TRUE : FALSE, 0);
    // The WM_SHOWWINDOW handler may have destroyed the window; the earlier visibility is still the
    // answer.
    if ((pw = FindWindowRec(hWnd)) == NULL) return bWasVisible;
    SetVisible(pw, bShow);
    if (g_Backend.pfnWindowChanged) g_Backend.pfnWindowChanged(hWnd);
    EraseNow(hWnd);
    return bWasVisible;
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                         UINT uFlags) {
    WINDOW_REC *pw = FindWindowRec(hWnd);
    if (pw == NULL) return FALSE;
    if (!(uFlags & SWP_NOZORDER) && !ValidInsertAfter(hWndInsertAfter)) return FALSE;
    RECT &rc = pw->st.rcWindow;
    // Parts the flags leave alone are filled in from the current rectangle, so the checks below
    // need no special cases and bMoved or bSized comes out false.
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
    // Both comparisons need the old rectangle, so they come before rc is overwritten.
    bool bMoved = X != rc.left || Y != rc.top;
    bool bSized = cx != rc.right - rc.left || cy != rc.bottom - rc.top;
    // Resize comes before the new rectangle is stored, so when memory runs out the window keeps
    // its place as well as its size.
    if (bSized && !Resize(pw, cx, cy)) return FALSE;
    rc = RECT{X, Y, X + cx, Y + cy};
    if (!(uFlags & SWP_NOZORDER)) {
        // HWND_TOP or another window's handle leaves the topmost state as it is.
        if (hWndInsertAfter == HWND_TOPMOST) SetTopmost(pw, true);
        if (hWndInsertAfter == HWND_NOTOPMOST) SetTopmost(pw, false);
    }
    // When both flags are given, showing wins.
    if (uFlags & SWP_SHOWWINDOW) {
        SetVisible(pw, true);
    } else if (uFlags & SWP_HIDEWINDOW) {
        SetVisible(pw, false);
    }
    if (g_Backend.pfnWindowChanged) g_Backend.pfnWindowChanged(hWnd);
    // From here on messages are sent, so neither pw nor rc may be used any more; only the handle
    // and the saved flags are.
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
