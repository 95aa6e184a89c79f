// SPDX-License-Identifier: MIT
// Update regions and painting. The update region is kept as disjoint
// rectangles and their bounding box; a paint DC is clipped to the region.
#include "gdi.h"
#include "window_ops.h"

namespace {

// Appends the parts of a that lie outside b (at most four rectangles).
void AppendDifference(const RECT &a, const RECT &b, std::vector<RECT> *pOut) {
    RECT both;
    // With no overlap, a survives whole; this exit also keeps an unset intersection from being cut
    // up below.
    if (!IntersectRects(&both, &a, &b)) {
        pOut->push_back(a);
        return;
    }
    // The strips above and below span a's full width and the side strips only the overlap's
    // height, so none overlap. Cutting {4,4,6,6} out of {0,0,10,10} leaves {0,0,10,4},
    // {0,6,10,10}, {0,4,4,6} and {6,4,10,6}.
    const RECT kParts[] = {{a.left, a.top, a.right, both.top},
                           {a.left, both.bottom, a.right, a.bottom},
                           {a.left, both.top, both.left, both.bottom},
                           {both.right, both.top, a.right, both.bottom}};
    for (const RECT &r : kParts) {
        // A strip is empty where b reaches that edge of a; if b covers a entirely, nothing is
        // appended.
        if (r.left < r.right && r.top < r.bottom) pOut->push_back(r);
    }
}

}  // namespace

void ValidateWindow(WINDOW_REC *pw) {
    pw->bUpdate = false;
    pw->update.clear();
}

void InvalidateWindow(WINDOW_REC *pw, const RECT *prc, bool bErase) {
    RECT rcClient = {0, 0, pw->st.cxClient, pw->st.cyClient};
    RECT rc;
    // A rectangle wholly outside the client area changes nothing, not even the erase flag.
    if (!IntersectRects(&rc, prc != NULL ? prc : &rcClient, &rcClient)) return;
    std::vector<RECT> update;
    // Cutting rc out of every old piece before adding it once keeps the pieces disjoint.
    for (const RECT &r : pw->update) AppendDifference(r, rc, &update);
    update.push_back(rc);
    pw->update.swap(update);
    if (pw->bUpdate) {
        RECT &u = pw->rcUpdate;
        u = RECT{rc.left < u.left ? rc.left : u.left, rc.top < u.top ? rc.top : u.top,
                 rc.right > u.right ? rc.right : u.right,
                 rc.bottom > u.bottom ? rc.bottom : u.bottom};
    } else {
        pw->rcUpdate = rc;
        pw->bUpdate = true;
    }
    // A region of many pieces becomes its bounding box: memory stays bounded.
    const size_t kMaxPieces = 64;
    // The box covers every piece, so this can repaint more than was invalidated but never less.
    if (pw->update.size() > kMaxPieces) pw->update.assign(1, pw->rcUpdate);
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
    // The DC must be made before ValidateWindow empties the region it is clipped to.
    HDC hdc = NewPaintDc(hWnd, pw);
    // Validating before the erase message is sent means that whatever its handler invalidates
    // stays pending for another WM_PAINT.
    ValidateWindow(pw);
    pw->bErase = false;
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = hdc;
    lpPaint->rcPaint = rc;
    if (bErase) lpPaint->fErase = SendMessageA(hWnd, WM_ERASEBKGND, (WPARAM)hdc, 0) == 0;
    return hdc;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT *lpPaint) {
    if (lpPaint == NULL) return FALSE;
    const DC_REC *pdc = FindDc(lpPaint->hdc);
    // A DC of another kind or window is left alone, though the call still returns TRUE.
    if (pdc != NULL && pdc->kind == DC_PAINT && pdc->hwnd == hWnd) FreeDc(lpPaint->hdc);
    return TRUE;
}
