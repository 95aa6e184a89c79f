// SPDX-License-Identifier: MIT
// Screen-compatible bitmaps and GDI object lifetime.
#include <stdlib.h>
#include <string.h>

#include "block_memory.h"
#include "gdi.h"
#include "platform_state.h"

namespace {

const size_t kMaxPixelBytes = (size_t)1 << 30;

bool IsStockObject(uintptr_t v) {
    return v == PLATFORM_STOCK_WHITE_BRUSH || v == PLATFORM_STOCK_BLACK_BRUSH ||
           v == PLATFORM_STOCK_BITMAP;
}

}  // namespace

uint32_t *AllocPixels(int cx, int cy, uint32_t color) {
    if (cx <= 0 || cy <= 0 || cx > PLATFORM_MAX_SIDE || cy > PLATFORM_MAX_SIDE) return NULL;
    size_t n = (size_t)cx * (size_t)cy;
    if (n > kMaxPixelBytes / sizeof(uint32_t)) return NULL;
    uint32_t *p = (uint32_t *)BlockAlloc(n * sizeof(uint32_t), color == 0);
    if (p == NULL) return NULL;
    if (color != 0) {
        for (size_t i = 0; i < n; ++i) p[i] = color;
    }
    return p;
}

namespace {

const uint32_t kWhite = 0x00FFFFFFu;

HBITMAP AddBitmap(int cx, int cy, bool bMono) {
    uint32_t *pPixels = AllocPixels(cx, cy, 0);
    if (pPixels == NULL) return NULL;
    BITMAP_REC *pbm = new BITMAP_REC{cx, cy, pPixels, NULL, false, bMono, false};
    uintptr_t v = NewHandleValue();
    Platform().bitmaps[v] = pbm;
    return HandleFromValue<HBITMAP>(v);
}

}  // namespace

HBITMAP NewBitmap(int cx, int cy) { return AddBitmap(cx, cy, false); }
HBITMAP NewMonoBitmap(int cx, int cy) { return AddBitmap(cx, cy, true); }

void MonoFromDib(uint32_t *pRow, int cx) {
    for (int x = 0; x < cx; ++x) {
        uint32_t p = pRow[x];
        uint32_t nSum = (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF);
        pRow[x] = nSum >= 383 ? kWhite : 0;  // 382.5 is as far from black as from white
    }
}

void MonoFromBlit(uint32_t *pRow, int cx) {
    for (int x = 0; x < cx; ++x) pRow[x] = pRow[x] == kWhite ? kWhite : 0;
}

namespace {

// A side's length: a negative one counts as its magnitude, as in Win32;
// INT_MIN's is too large.
int SideOf(int n) { return n >= 0 ? n : n == INT32_MIN ? INT32_MAX : -n; }

}  // namespace

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    const DC_REC *pdc = FindDc(hdc);
    if (pdc == NULL) return NULL;
    cx = SideOf(cx);
    cy = SideOf(cy);
    // No pixels: one monochrome pixel, as documented.
    if (cx == 0 || cy == 0) return NewMonoBitmap(1, 1);
    // A memory DC makes bitmaps of the kind it holds; a fresh one holds its
    // monochrome default.
    const BITMAP_REC *pbmHeld = pdc->kind == DC_MEMORY ? FindBitmap(pdc->hbm) : NULL;
    return pbmHeld != NULL && pbmHeld->bMono ? NewMonoBitmap(cx, cy) : NewBitmap(cx, cy);
}

HGDIOBJ WINAPI GetStockObject(int i) {
    switch (i) {
    case WHITE_BRUSH: return HandleFromValue<HGDIOBJ>(PLATFORM_STOCK_WHITE_BRUSH);
    case BLACK_BRUSH: return HandleFromValue<HGDIOBJ>(PLATFORM_STOCK_BLACK_BRUSH);
    default: return NULL;
    }
}

void ReleaseBitmap(HBITMAP hbm) {
    auto &bitmaps = Platform().bitmaps;
    auto it = bitmaps.find(ValueOfHandle(hbm));
    if (it == bitmaps.end()) return;
    BITMAP_REC *pbm = it->second;
    pbm->hdcSelected = NULL;
    if (!pbm->bDeleted) return;
    BlockFree(pbm->pPixels);
    delete pbm;
    bitmaps.erase(it);
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
    uintptr_t v = ValueOfHandle(ho);
    if (IsStockObject(v)) return TRUE;
    BITMAP_REC *pbm = FindBitmap(ho);
    if (pbm == NULL || pbm->bDeleted) return FALSE;
    // A bitmap still selected stays its DC's drawing target until the DC
    // selects another or is deleted, as in Win32; it goes then.
    pbm->bDeleted = true;
    if (pbm->hdcSelected == NULL) ReleaseBitmap(static_cast<HBITMAP>(ho));
    return TRUE;
}

namespace {

// A stock brush's description: solid, its colour as COLORREF.
int GetBrushObject(uint32_t color, int c, LPVOID pv) {
    if (pv == NULL) return (int)sizeof(LOGBRUSH);
    if (c < (int)sizeof(LOGBRUSH)) return 0;
    LOGBRUSH lb = {};
    lb.lbStyle = BS_SOLID;
    lb.lbColor = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    memcpy(pv, &lb, sizeof(lb));
    return (int)sizeof(LOGBRUSH);
}

}  // namespace

int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv) {
    uint32_t color;
    if (StockBrushColor(h, &color)) return GetBrushObject(color, c, pv);
    const BITMAP_REC *pbm = FindBitmap(h);
    if (pbm == NULL) return 0;
    if (pv == NULL) return (int)sizeof(BITMAP);
    if (c < (int)sizeof(BITMAP)) return 0;
    BITMAP bm = {};
    bm.bmType = 0;
    bm.bmWidth = pbm->cx;
    bm.bmHeight = pbm->cy;
    bm.bmWidthBytes = pbm->bMono ? (pbm->cx + 15) / 16 * 2 : pbm->cx * 4;  // even
    bm.bmPlanes = 1;
    bm.bmBitsPixel = pbm->bMono ? 1 : 32;
    bm.bmBits = NULL;
    memcpy(pv, &bm, sizeof(bm));
    return (int)sizeof(BITMAP);
}
