// Update regions and painting. The update region is kept as its bounding
// rectangle; a paint DC is clipped to it.
#include "gdi.h"
#include "window_ops.h"

void InvalidateWindow(WINDOW_REC *pw, const RECT *prc, bool bErase) {
    RECT rcClient = {0, 0, pw->st.cxClient, pw->st.cyClient};
    RECT rc;
    if (!IntersectRects(&rc, prc != NULL ? prc : &rcClient, &rcClient)) return;
    if (pw->bUpdate) {
        RECT &u = pw->rcUpdate;
        u = RECT{rc.left < u.left ? rc.left : u.left, rc.top < u.top ? rc.top : u.top,
                 rc.right > u.right ? rc.right : u.right,
                 rc.bottom > u.bottom ? rc.bottom : u.bottom};
    } else {
        pw->rcUpdate = rc;
        pw->bUpdate = true;
    }
    pw->bErase = pw->bErase || bErase;
}

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT *lpRect, BOOL bErase) {
    if (hWnd == NULL) {
        for (auto &entry : Platform().windows) InvalidateWindow(entry.second, lpRect, bErase != 0);
        return TRUE;
    }
    WINDOW_REC *pw = FindWindowRec(hWnd);
    if (pw == NULL) return FALSE;
    InvalidateWindow(pw, lpRect, bErase != 0);
    return TRUE;
}

BOOL WINAPI UpdateWindow(HWND hWnd) {
    const WINDOW_REC *pw = FindWindowRec(hWnd);
    if (pw == NULL) return FALSE;
    if (pw->st.bVisible && pw->bUpdate) SendMessageA(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

HDC WINAPI BeginPaint(HWND hWnd, PAINTSTRUCT *lpPaint) {
    WINDOW_REC *pw = FindWindowRec(hWnd);
    if (pw == NULL || lpPaint == NULL) return NULL;
    RECT rc = pw->bUpdate ? pw->rcUpdate : RECT{0, 0, 0, 0};
    bool bErase = pw->bErase;
    pw->bUpdate = false;
    pw->bErase = false;
    HDC hdc = NewDc(DC_PAINT, hWnd, &rc);
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = hdc;
    lpPaint->rcPaint = rc;
    if (bErase) lpPaint->fErase = SendMessageA(hWnd, WM_ERASEBKGND, (WPARAM)hdc, 0) == 0;
    return hdc;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT *lpPaint) {
    if (lpPaint == NULL) return FALSE;
    const DC_REC *pdc = FindDc(lpPaint->hdc);
    if (pdc != NULL && pdc->kind == DC_PAINT && pdc->hwnd == hWnd) FreeDc(lpPaint->hdc);
    return TRUE;
}
