// SPDX-License-Identifier: MIT
// Device contexts: window, paint, screen and memory DCs, object selection,
// and the surface each one draws on.
#include "backend.h"
#include "gdi.h"

namespace {

// Keeps the table of device contexts and turns a handle into the surface that drawing works on.
// NewDc adds a record and FreeDc removes it; in between, DcSurface looks up the window or bitmap
// afresh on each call. A DC whose window or pixels are gone still gives a surface, with NULL
// pixels, so drawing on it does nothing rather than fail. SelectObject and FreeDc hand a bitmap
// that is let go to ReleaseBitmap, which clears its hdcSelected mark and frees it if it was
// already deleted.
bool WindowSurface(const DC_REC *pdc, SURFACE *pSurf) {
    const WINDOW_REC *pw = FindWindowRec(pdc->hwnd);
    if (pw == NULL || pw->st.pPixels == NULL) return true;  // nothing left to draw on
    pSurf->pPixels = pw->st.pPixels;
    pSurf->cx = pw->st.cxClient;
    pSurf->cy = pw->st.cyClient;
    pSurf->cxPitch = pw->st.cxPitch;
    pSurf->hwnd = pdc->hwnd;
    RECT rcAll = {0, 0, pSurf->cx, pSurf->cy};
    if (pdc->kind == DC_WINDOW) {
        pSurf->rcClip = rcAll;
    } else if (!IntersectRects(&pSurf->rcClip, &rcAll, &pdc->rcClip)) {
        pSurf->rcClip = RECT{0, 0, 0, 0};
    } else if (!pdc->pieces.empty()) {
        // Points into the DC's own record, so the surface must not be used after FreeDc.
        pSurf->pPieces = &pdc->pieces;
    }
    return true;
}

}  // namespace

bool IntersectRects(RECT *pOut, const RECT *a, const RECT *b) {
    pOut->left = a->left > b->left ? a->left : b->left;
    pOut->top = a->top > b->top ? a->top : b->top;
    pOut->right = a->right < b->right ? a->right : b->right;
    pOut->bottom = a->bottom < b->bottom ? a->bottom : b->bottom;
    // Right and bottom are exclusive, so rectangles that only touch do not meet: 0 to 10 and 10 to
    // 20 give left 10, right 10, which is empty.
    if (pOut->left < pOut->right && pOut->top < pOut->bottom) return true;
    *pOut = RECT{0, 0, 0, 0};
    return false;
}

HDC NewDc(DC_KIND kind, HWND hwnd, const RECT *prcClip) {
    DC_REC *pdc = new DC_REC{};
    pdc->kind = kind;
    pdc->hwnd = hwnd;
    pdc->hbm = kind == DC_MEMORY ? HandleFromValue<HBITMAP>(PLATFORM_STOCK_BITMAP) : NULL;
    pdc->hbr = HandleFromValue<HBRUSH>(PLATFORM_STOCK_WHITE_BRUSH);
    if (prcClip != NULL) pdc->rcClip = *prcClip;
    uintptr_t v = NewHandleValue();
    Platform().dcs[v] = pdc;
    return HandleFromValue<HDC>(v);
}

HDC NewPaintDc(HWND hwnd, const WINDOW_REC *pw) {
    // Without an update region the paint DC gets an empty clip, and drawing on it changes nothing.
    RECT rcNone = {0, 0, 0, 0};
    HDC hdc = NewDc(DC_PAINT, hwnd, pw->bUpdate ? &pw->rcUpdate : &rcNone);
    if (pw->bUpdate) FindDc(hdc)->pieces = pw->update;
    return hdc;
}

void FreeDc(HDC hdc) {
    auto &dcs = Platform().dcs;
    auto it = dcs.find(ValueOfHandle(hdc));
    if (it == dcs.end()) return;
    // Must come before the delete, since the bitmap's handle is read from the record.
    ReleaseBitmap(it->second->hbm);
    delete it->second;
    dcs.erase(it);
}

bool DcSurface(HDC hdc, SURFACE *pSurf) {
    const DC_REC *pdc = FindDc(hdc);
    if (pdc == NULL) return false;
    *pSurf = SURFACE{};
    switch (pdc->kind) {
    case DC_MEMORY: {
        BITMAP_REC *pbm = FindBitmap(pdc->hbm);
        if (pbm == NULL) return false;
        pSurf->pPixels = pbm->pPixels;
        pSurf->cx = pbm->cx;
        pSurf->cy = pbm->cy;
        pSurf->cxPitch = pbm->cx;
        pSurf->bMono = pbm->bMono;
        // The shared default bitmap can be read but never drawn on.
        pSurf->rcClip = pbm->bStock ? RECT{0, 0, 0, 0} : RECT{0, 0, pbm->cx, pbm->cy};
        return true;
    }
    case DC_SCREEN:
        BackendScreenSize(&pSurf->cx, &pSurf->cy);
        pSurf->rcClip = RECT{0, 0, pSurf->cx, pSurf->cy};
        pSurf->bDiscard = true;
        return true;
    default: return WindowSurface(pdc, pSurf);
    }
}

void SurfacePresent(const SURFACE *pSurf, const RECT *prc) {
    if (g_Backend.pfnWindowPresent && pSurf->hwnd != NULL && FindWindowRec(pSurf->hwnd) != NULL) {
        g_Backend.pfnWindowPresent(pSurf->hwnd, prc);
    }
}

void SurfaceFill(const SURFACE *pSurf, const RECT *prc, uint32_t color) {
    RECT rcClipped;
    if (pSurf->pPixels == NULL || !IntersectRects(&rcClipped, prc, &pSurf->rcClip)) return;
    ForEachPiece(pSurf, &rcClipped, [&](const RECT &rc) {
        for (LONG y = rc.top; y < rc.bottom; ++y) {
            uint32_t *pRow = pSurf->pPixels + (size_t)y * (size_t)pSurf->cxPitch;
            for (LONG x = rc.left; x < rc.right; ++x) pRow[x] = color;
        }
        SurfacePresent(pSurf, &rc);
    });
}

HDC WINAPI GetDC(HWND hWnd) {
    if (hWnd == NULL) return NewDc(DC_SCREEN, NULL, NULL);
    if (FindWindowRec(hWnd) == NULL) return NULL;
    return NewDc(DC_WINDOW, hWnd, NULL);
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
    const DC_REC *pdc = FindDc(hDC);
    // A screen DC was made with a NULL window, so it is released with a NULL hWnd.
    if (pdc == NULL || pdc->hwnd != hWnd) return 0;
    if (pdc->kind != DC_WINDOW && pdc->kind != DC_SCREEN) return 0;
    FreeDc(hDC);
    return 1;
}

HDC WINAPI CreateCompatibleDC(HDC hdc) {
    if (hdc != NULL && FindDc(hdc) == NULL) return NULL;
    if (FailureDue(&Platform().nFailCreateDc)) return NULL;
    return NewDc(DC_MEMORY, NULL, NULL);
}

BOOL WINAPI DeleteDC(HDC hdc) {
    const DC_REC *pdc = FindDc(hdc);
    if (pdc == NULL || pdc->kind != DC_MEMORY)
        return FALSE;  // others go back by ReleaseDC/EndPaint
    FreeDc(hdc);
    return TRUE;
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    DC_REC *pdc = FindDc(hdc);
    if (pdc == NULL) return NULL;
    uint32_t color;
    if (StockBrushColor(h, &color)) {
        HBRUSH hbrOld = pdc->hbr;
        pdc->hbr = static_cast<HBRUSH>(h);
        return hbrOld;
    }
    BITMAP_REC *pbm = FindBitmap(h);
    if (pbm == NULL || pdc->kind != DC_MEMORY) return NULL;
    // A bitmap can be in one DC at a time; the stock one is exempt because every new memory DC
    // starts with it.
    if (!pbm->bStock && pbm->hdcSelected != NULL && pbm->hdcSelected != hdc) return NULL;
    HBITMAP hbmOld = pdc->hbm;
    // Selecting the same bitmap again must stop here: ReleaseBitmap below would clear its mark, or
    // free it if deleted, while the DC still draws on it.
    if (hbmOld == h) return hbmOld;
    if (!pbm->bStock) pbm->hdcSelected = hdc;
    pdc->hbm = static_cast<HBITMAP>(h);
    ReleaseBitmap(hbmOld);  // the handle stays the caller's, even if it is gone now
    return hbmOld;
}
