// What the module's JavaScript calls: a surface per picture, its tick, drops,
// modes and frame. Every call that may draw random numbers runs with the
// surface's own generator state swapped in, so no surface's rain depends on
// another's.
#include <malloc.h>
#include <stdlib.h>
#include <string.h>

#include <emscripten.h>

#include "bitmap_load.h"
#include "module_surface.h"
#include "ripple_random.h"
#include "shell_presets.h"
#include "window_state.h"

namespace {

const char kClassName[] = "PellunaSurface";
const UINT kPeriodMs = 30;

bool RegisterOnce(void) {
    static ATOM atom;
    if (atom) return true;
    WNDCLASSEXA wc;
    memset(&wc, 0, sizeof(wc));
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = kClassName;
    atom = RegisterClassExA(&wc);
    return atom != 0;
}

// The page's RGBA rows, turned in place into 32-bit DIB rows (blue, green, red).
HBITMAP PictureBitmap(uint8_t *pRgba, int cx, int cy) {
    size_t n = (size_t)cx * (size_t)cy;
    for (size_t i = 0; i < n; ++i) {
        uint8_t r = pRgba[4 * i];
        pRgba[4 * i] = pRgba[4 * i + 2];
        pRgba[4 * i + 2] = r;
    }
    return BitmapFromRows(cx, cy, pRgba, (ptrdiff_t)cx * 4, 32);
}

void Release(MODULE_SURFACE *s) {
    RippleFree(&s->ripple);
    if (s->hwnd) DestroyWindow(s->hwnd);
    free(s->pRgba);
    free(s);
}

// Around every call that may draw: the surface's generator in, the page's out.
uint32_t EnterRandom(const MODULE_SURFACE *s) {
    uint32_t uOuter = RippleRandomState();
    RippleSetRandomState(s->uRandom);
    return uOuter;
}

void LeaveRandom(MODULE_SURFACE *s, uint32_t uOuter) {
    s->uRandom = RippleRandomState();
    RippleSetRandomState(uOuter);
}

}  // namespace

extern "C" {

// A surface of the cx x cy picture (RGBA rows, overwritten) with the
// generator in uRandom; NULL if the picture is below 3 x 3 or memory ran out.
EMSCRIPTEN_KEEPALIVE MODULE_SURFACE *pelluna_surface_new(uint8_t *pPicture, int cx, int cy,
                                                         int bWide, uint32_t uRandom) {
    if (cx < 3 || cy < 3 || cx > 16384 || cy > 16384 || !RegisterOnce()) return NULL;
    MODULE_SURFACE *s = (MODULE_SURFACE *)calloc(1, sizeof(MODULE_SURFACE));
    if (!s) return NULL;
    s->uRandom = uRandom;
    s->pRgba = (uint8_t *)malloc((size_t)cx * (size_t)cy * 4);
    s->hwnd = CreateWindowExA(0, kClassName, "", WS_POPUP, 0, 0, cx, cy, NULL, NULL,
                              GetModuleHandleA(NULL), NULL);
    WINDOW_STATE *pState = s->hwnd ? PlatformWindowState(s->hwnd) : NULL;
    HBITMAP hbm = pState && s->pRgba ? PictureBitmap(pPicture, cx, cy) : NULL;
    if (!hbm) {
        Release(s);
        return NULL;
    }
    pState->pBackend = s;
    int nFailed = RippleInit(&s->ripple, s->hwnd, hbm, kPeriodMs, bWide ? TRUE : FALSE);
    DeleteObject(hbm);
    if (nFailed) {
        Release(s);
        return NULL;
    }
    return s;
}

EMSCRIPTEN_KEEPALIVE void pelluna_surface_free(MODULE_SURFACE *s) {
    if (s) Release(s);
}

// One tick as the timer would run it: step, render, present, the mode's drops.
EMSCRIPTEN_KEEPALIVE void pelluna_surface_tick(MODULE_SURFACE *s) {
    uint32_t uOuter = EnterRandom(s);
    RippleTimerProc(s->hwnd, WM_TIMER, (UINT_PTR)&s->ripple, 0);
    LeaveRandom(s, uOuter);
}

EMSCRIPTEN_KEEPALIVE void pelluna_surface_drop(MODULE_SURFACE *s, int x, int y, int nSize,
                                               int nStrength) {
    RippleDrop(&s->ripple, x, y, nSize, nStrength);
}

// nMode: AUTO_*, with the demonstration's preset, scaled to the surface's
// area when bScaleToArea is nonzero; anything else is ignored.
EMSCRIPTEN_KEEPALIVE void pelluna_surface_set_mode(MODULE_SURFACE *s, int nMode, int bScaleToArea) {
    SHELL_AUTO p = ShellAutoPreset(nMode);
    if (p.nMode != nMode) return;
    if (bScaleToArea) p = ShellScaleToArea(p, s->ripple.nWidth, s->ripple.nHeight);
    uint32_t uOuter = EnterRandom(s);
    RippleSetAuto(&s->ripple, nMode, p.nRate, p.nSize, p.nStrength);
    LeaveRandom(s, uOuter);
}

EMSCRIPTEN_KEEPALIVE uint8_t *pelluna_surface_rgba(MODULE_SURFACE *s) { return s->pRgba; }
EMSCRIPTEN_KEEPALIVE int pelluna_surface_width(MODULE_SURFACE *s) { return s->ripple.nWidth; }
EMSCRIPTEN_KEEPALIVE int pelluna_surface_height(MODULE_SURFACE *s) { return s->ripple.nHeight; }
EMSCRIPTEN_KEEPALIVE int pelluna_surface_mode(MODULE_SURFACE *s) { return s->ripple.nAutoMode; }
EMSCRIPTEN_KEEPALIVE uint32_t pelluna_surface_random(MODULE_SURFACE *s) { return s->uRandom; }

// Takes the rectangle changed since the last call into pRect (left, top,
// right, bottom); 0 when nothing changed.
EMSCRIPTEN_KEEPALIVE int pelluna_surface_take_dirty(MODULE_SURFACE *s, int32_t *pRect) {
    RECT &rc = s->rcDirty;
    if (rc.left >= rc.right || rc.top >= rc.bottom) return 0;
    pRect[0] = rc.left;
    pRect[1] = rc.top;
    pRect[2] = rc.right;
    pRect[3] = rc.bottom;
    rc = RECT{0, 0, 0, 0};
    return 1;
}

// Bytes of the wasm heap in use, for the page's leak checks.
EMSCRIPTEN_KEEPALIVE size_t pelluna_heap_used(void) { return (size_t)mallinfo().uordblks; }

}  // extern "C"
