// SPDX-License-Identifier: MIT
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
#include "script_encode.h"
#include "web_rgba.h"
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
    free(s->record.pEvents);
    if (s->hwnd) DestroyWindow(s->hwnd);
    free(s->pRgba);
    free(s);
}

}  // namespace

uint32_t EnterRandom(const MODULE_SURFACE *s) {
    uint32_t uOuter = RippleRandomState();
    RippleSetRandomState(s->uRandom);
    return uOuter;
}

void LeaveRandom(MODULE_SURFACE *s, uint32_t uOuter) {
    s->uRandom = RippleRandomState();
    RippleSetRandomState(uOuter);
}

namespace {

bool KnownMode(int nMode) { return nMode >= AUTO_OFF && nMode <= AUTO_STORM; }

// Mode nMode's preset on s: the shell's, scaled to the surface's area if asked.
SHELL_AUTO SurfacePreset(const MODULE_SURFACE *s, int nMode) {
    SHELL_AUTO p = ShellAutoPreset(nMode);
    return s->bScaleToArea ? ShellScaleToArea(p, s->ripple.nWidth, s->ripple.nHeight) : p;
}

void StopRecording(MODULE_RECORD *r) {
    r->bStopped = 1;
    r->nMaxEvents = 0;
}

// Keeps e unless the recording is off, stopped, or meets its bound now.
void Record(MODULE_SURFACE *s, const MODULE_EVENT &e) {
    MODULE_RECORD *r = &s->record;
    if (r->nMaxEvents == 0) return;
    if (r->nEvents == r->nMaxEvents) return StopRecording(r);
    if (r->nEvents == r->nRoom) {
        uint32_t nRoom = r->nRoom ? 2 * r->nRoom : 64;
        if (nRoom > r->nMaxEvents) nRoom = r->nMaxEvents;
        void *p = realloc(r->pEvents, (size_t)nRoom * sizeof(MODULE_EVENT));
        if (!p) return StopRecording(r);
        r->pEvents = (MODULE_EVENT *)p;
        r->nRoom = nRoom;
    }
    r->pEvents[r->nEvents++] = e;
}

// The one way input enters a surface's engine: every drop (click, touch,
// trail, drop()) and every mode change comes through here, so a recording
// holds each of them in the order the engine saw them.
void SurfaceInput(MODULE_SURFACE *s, MODULE_EVENT e) {
    e.nTick = s->nTicks;
    if (e.nKind == ME_MODE && !KnownMode(e.x)) return;
    Record(s, e);
    if (e.nKind == ME_DROP) {
        RippleDrop(&s->ripple, e.x, e.y, e.nSize, e.nStrength);
    } else if (e.nKind == ME_MODE) {
        SHELL_AUTO p = SurfacePreset(s, e.x);
        uint32_t uOuter = EnterRandom(s);
        RippleSetAuto(&s->ripple, e.x, p.nRate, p.nSize, p.nStrength);
        LeaveRandom(s, uOuter);
    }
}

MODULE_EVENT Event(int nKind, int x, int y, int nSize, int nStrength) {
    MODULE_EVENT e = {0, nKind, x, y, nSize, nStrength};
    return e;
}

}  // namespace

void SurfaceTicked(MODULE_SURFACE *s) {
    s->nTicks++;
    MODULE_RECORD *r = &s->record;
    if (r->nMaxEvents == 0) return;
    r->nTicks = s->nTicks;
    if (r->nTicks == kRecordMaxTicks) StopRecording(r);
}

extern "C" {

// A surface of the cx x cy picture (RGBA rows, overwritten) with the
// generator in uRandom; NULL if the picture is below 3 x 3 or memory ran out.
EMSCRIPTEN_KEEPALIVE MODULE_SURFACE *pelluna_surface_new(uint8_t *pPicture, int cx, int cy,
                                                         int bWide, uint32_t uRandom) {
    if (cx < 3 || cy < 3 || cx > 16384 || cy > 16384 || !RegisterOnce()) return NULL;
    MODULE_SURFACE *s = (MODULE_SURFACE *)calloc(1, sizeof(MODULE_SURFACE));
    if (!s) return NULL;
    s->uRandom = uRandom;
    s->uRandomStart = uRandom;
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
    // The whole frame from the start: later presents convert only what changed.
    RECT rc;
    if (WebRgbaRect(pState, NULL, s->pRgba, &rc)) s->rcDirty = rc;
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
    SurfaceTicked(s);
}

EMSCRIPTEN_KEEPALIVE void pelluna_surface_drop(MODULE_SURFACE *s, int x, int y, int nSize,
                                               int nStrength) {
    SurfaceInput(s, Event(ME_DROP, x, y, nSize, nStrength));
}

// A direct change to nMode (AUTO_*) with its preset: the moving source
// draws its position now. Anything else is ignored.
EMSCRIPTEN_KEEPALIVE void pelluna_surface_set_mode(MODULE_SURFACE *s, int nMode) {
    SurfaceInput(s, Event(ME_MODE, nMode, 0, 0, 0));
}

// A new surface's start in nMode as the demonstration reaches it: rain,
// then right clicks, each a direct change (and recorded as one), so the
// moving source draws its position on the way.
EMSCRIPTEN_KEEPALIVE void pelluna_surface_start(MODULE_SURFACE *s, int nMode) {
    if (!KnownMode(nMode)) return;
    int n = AUTO_RAIN;
    SurfaceInput(s, Event(ME_MODE, n, 0, 0, 0));
    while (n != nMode) {
        n = ShellNextMode(n);
        SurfaceInput(s, Event(ME_MODE, n, 0, 0, 0));
    }
}

// The page paused (bPaused) or played: nothing changes in the engine.
EMSCRIPTEN_KEEPALIVE void pelluna_surface_note_pause(MODULE_SURFACE *s, int bPaused) {
    SurfaceInput(s, Event(bPaused ? ME_PAUSE : ME_PLAY, 0, 0, 0, 0));
}

// Records up to nMaxEvents inputs from now on (before the first input of a
// new surface); 0 records nothing.
EMSCRIPTEN_KEEPALIVE void pelluna_surface_record(MODULE_SURFACE *s, uint32_t nMaxEvents) {
    s->record.nMaxEvents = nMaxEvents;
    s->record.nTicks = s->nTicks;
}

EMSCRIPTEN_KEEPALIVE const MODULE_EVENT *pelluna_surface_events(MODULE_SURFACE *s) {
    return s->record.pEvents;
}
EMSCRIPTEN_KEEPALIVE uint32_t pelluna_surface_event_count(MODULE_SURFACE *s) {
    return s->record.nEvents;
}
EMSCRIPTEN_KEEPALIVE uint32_t pelluna_surface_recorded_ticks(MODULE_SURFACE *s) {
    return s->record.nTicks;
}
EMSCRIPTEN_KEEPALIVE int pelluna_surface_record_stopped(MODULE_SURFACE *s) {
    return s->record.bStopped;
}
EMSCRIPTEN_KEEPALIVE uint32_t pelluna_surface_random_start(MODULE_SURFACE *s) {
    return s->uRandomStart;
}

// The preset nMode sets on s, as rate, size and strength into p3; 0 for no such mode.
EMSCRIPTEN_KEEPALIVE int pelluna_surface_mode_preset(MODULE_SURFACE *s, int nMode, int32_t *p3) {
    if (!KnownMode(nMode)) return 0;
    SHELL_AUTO p = SurfacePreset(s, nMode);
    p3[0] = p.nRate;
    p3[1] = p.nSize;
    p3[2] = p.nStrength;
    return 1;
}

// The presets of this surface's modes scaled to its area (bOn), as the
// shell's --scale-to-area does; before its first mode.
EMSCRIPTEN_KEEPALIVE void pelluna_surface_scale_to_area(MODULE_SURFACE *s, int bOn) {
    s->bScaleToArea = bOn != 0;
}

// The picture's cells as a PNG from malloc (the page frees it), its size in
// *pcb; NULL if memory ran out.
EMSCRIPTEN_KEEPALIVE uint8_t *pelluna_surface_picture_png(MODULE_SURFACE *s, uint32_t *pcb) {
    const RIPPLE &r = s->ripple;
    size_t cb = 0;
    uint8_t *p = ScriptPng(r.pSrcBits, r.nWidth, r.nHeight, r.nStride, &cb);
    *pcb = (uint32_t)cb;
    return p;
}

EMSCRIPTEN_KEEPALIVE void pelluna_surface_picture_sha256(MODULE_SURFACE *s, uint8_t *pDigest) {
    const RIPPLE &r = s->ripple;
    ScriptCellsSha256(r.pSrcBits, r.nWidth, r.nHeight, r.nStride, pDigest);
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
