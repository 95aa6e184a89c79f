// SPDX-License-Identifier: MIT
// Shared pieces of the GDI half: where a device context draws, new bitmaps,
// rectangle clipping.
#ifndef PELLUNA_PLATFORM_GDI_H
#define PELLUNA_PLATFORM_GDI_H

#include <stdint.h>

#include <vector>

#include "pixel_rows.h"  // PLATFORM_MAX_SIDE
#include "platform_state.h"
#include "pelluna/win32.h"

// The pixels a device context draws on.
struct SURFACE {
    uint32_t *pPixels;  // cy rows of cx, top-down; NULL when there is nothing to draw on
    int cx;
    int cy;
    int cxPitch;    // pixels from one row to the next
    RECT rcClip;    // drawing stays inside; within (0, 0, cx, cy)
    HWND hwnd;      // a window's client area: drawing is presented
    bool bDiscard;  // the screen DC: drawing succeeds and goes nowhere
    bool bMono;     // a monochrome bitmap: copies onto it turn to black and white
    const std::vector<RECT> *pPieces;  // a paint DC: drawing stays inside these too
};

// The surface of hdc; false for an invalid handle.
bool DcSurface(HDC hdc, SURFACE *pSurf);

// Fills *prc (clipped) with colour and presents it.
void SurfaceFill(const SURFACE *pSurf, const RECT *prc, uint32_t color);

// Tells the back end that *prc of a window surface changed.
void SurfacePresent(const SURFACE *pSurf, const RECT *prc);

// cx * cy pixels of colour (BlockAlloc, BlockFree), or NULL (size 0 gives NULL too).
uint32_t *AllocPixels(int cx, int cy, uint32_t color);

// A new black cx x cy bitmap, screen-format or monochrome, or NULL for a bad size.
HBITMAP NewBitmap(int cx, int cy);
HBITMAP NewMonoBitmap(int cx, int cy);

// The colours a monochrome bitmap stores: white where a DIB's colour is
// nearer white than black (SetDIBits), or where a copied pixel is the
// background colour, white, with a fourth byte of 0 (BitBlt); black
// elsewhere.
void MonoFromDib(uint32_t *pRow, int cx);
void MonoFromBlit(uint32_t *pRow, int cx);

// A DC lets hbm go (deselected, or the DC deleted): it is freed now if
// DeleteObject was called on it while it was selected.
void ReleaseBitmap(HBITMAP hbm);

// A new device context of that kind; prcClip only for DC_PAINT.
HDC NewDc(DC_KIND kind, HWND hwnd, const RECT *prcClip);

// A paint DC of hwnd clipped to its update region.
HDC NewPaintDc(HWND hwnd, const WINDOW_REC *pw);

// Forgets a DC, letting its bitmap go (ReleaseBitmap).
void FreeDc(HDC hdc);

// *pOut = a ∩ b; false when empty.
bool IntersectRects(RECT *pOut, const RECT *a, const RECT *b);

// Calls f(piece) for each non-empty part of *prc that drawing on pSurf may
// touch: *prc itself, or its parts inside each of a paint DC's rectangles.
template <class F>
void ForEachPiece(const SURFACE *pSurf, const RECT *prc, F f) {
    if (pSurf->pPieces == NULL) {
        f(*prc);
        return;
    }
    for (const RECT &piece : *pSurf->pPieces) {
        RECT rc;
        if (IntersectRects(&rc, prc, &piece)) f(rc);
    }
}

#endif  // PELLUNA_PLATFORM_GDI_H
