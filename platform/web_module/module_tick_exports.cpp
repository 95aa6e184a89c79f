// SPDX-License-Identifier: MIT
// The tick taken apart, for the GPU engine and for idling: the surface
// decides its drops here, with its own random state, and hands them over as
// runs of cells instead of writing its map, while the GPU steps and renders.
// The maps and the frame are readable so that the GPU can start from the
// surface's state, and the maps comparable so that still water can idle.
#include <stdlib.h>
#include <string.h>

#include <emscripten.h>

#include "module_surface.h"
#include "ripple_drop.h"
#include "ripple_tick.h"

namespace {

// The runs of every drop since the GPU last took them, in order.
struct MODULE_SPANS {
    MODULE_SURFACE *pSurface;
    RIPPLE_SPAN *pSpans;
    LONG nSpans;
    LONG nCapacity;
    bool bLost;  // memory ran out: the GPU must not trust this tick
};

bool Reserve(MODULE_SPANS *p, LONG nMore) {
    if (p->nSpans <= p->nCapacity - nMore) return true;
    LONG nCapacity = p->nCapacity ? p->nCapacity : 256;
    while (nCapacity - p->nSpans < nMore) {
        if (nCapacity > (1 << 26)) return false;
        nCapacity *= 2;
    }
    void *pNew = realloc(p->pSpans, (size_t)nCapacity * sizeof(RIPPLE_SPAN));
    if (!pNew) return false;
    p->pSpans = (RIPPLE_SPAN *)pNew;
    p->nCapacity = nCapacity;
    return true;
}

void TakeDrop(void *pContext, int x, int y, int nSize, int nStrength) {
    MODULE_SPANS *p = (MODULE_SPANS *)pContext;
    const RIPPLE *r = &p->pSurface->ripple;
    if (!Reserve(p, r->nHeight)) {
        p->bLost = true;
        return;
    }
    p->nSpans += RippleDropSpans(r, x, y, nSize, nStrength, p->pSpans + p->nSpans, r->nHeight);
}

}  // namespace

extern "C" {

// From now on the surface's drops go to the returned record, not its map.
EMSCRIPTEN_KEEPALIVE MODULE_SPANS *pelluna_spans_new(MODULE_SURFACE *s) {
    MODULE_SPANS *p = (MODULE_SPANS *)calloc(1, sizeof(MODULE_SPANS));
    if (!p) return NULL;
    p->pSurface = s;
    RippleSetDropSink(&s->ripple, TakeDrop, p);
    return p;
}

// The surface's drops go to its map again.
EMSCRIPTEN_KEEPALIVE void pelluna_spans_free(MODULE_SPANS *p) {
    if (!p) return;
    RippleSetDropSink(&p->pSurface->ripple, NULL, NULL);
    free(p->pSpans);
    free(p);
}

// The runs so far: y, xLeft, xRight, strength each, nSpans of them.
EMSCRIPTEN_KEEPALIVE const RIPPLE_SPAN *pelluna_spans_data(MODULE_SPANS *p) { return p->pSpans; }
EMSCRIPTEN_KEEPALIVE int pelluna_spans_count(MODULE_SPANS *p) { return p->nSpans; }
EMSCRIPTEN_KEEPALIVE int pelluna_spans_lost(MODULE_SPANS *p) { return p->bLost; }
EMSCRIPTEN_KEEPALIVE void pelluna_spans_clear(MODULE_SPANS *p) {
    p->nSpans = 0;
    p->bLost = false;
}

// The second half of a tick alone: the automatic mode's drops.
EMSCRIPTEN_KEEPALIVE void pelluna_surface_tick_drops(MODULE_SURFACE *s) {
    uint32_t uOuter = EnterRandom(s);
    RippleTickDrops(&s->ripple);
    LeaveRandom(s, uOuter);
    SurfaceTicked(s);
}

// n ticks that resting water spent without being stepped: each would have
// left it as it was, so only the count moves on.
EMSCRIPTEN_KEEPALIVE void pelluna_surface_rested(MODULE_SURFACE *s, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) SurfaceTicked(s);
}

// The current (0) or previous (1) map, nWidth x nHeight int32, row-major.
EMSCRIPTEN_KEEPALIVE const LONG *pelluna_surface_heights(MODULE_SURFACE *s, int bOld) {
    return bOld ? s->ripple.pOldHeights : s->ripple.pCurHeights;
}

// 1 if the two maps are equal: the last step left the water as it was.
EMSCRIPTEN_KEEPALIVE int pelluna_surface_unchanged(MODULE_SURFACE *s) {
    const RIPPLE &r = s->ripple;
    size_t cb = (size_t)r.nWidth * (size_t)r.nHeight * sizeof(LONG);
    return r.pCurHeights && r.pOldHeights && memcmp(r.pCurHeights, r.pOldHeights, cb) == 0;
}

// The frame being composed: BGR rows of nStride bytes.
EMSCRIPTEN_KEEPALIVE const BYTE *pelluna_surface_frame(MODULE_SURFACE *s) {
    return s->ripple.pDstBits;
}
EMSCRIPTEN_KEEPALIVE int pelluna_surface_stride(MODULE_SURFACE *s) { return s->ripple.nStride; }

EMSCRIPTEN_KEEPALIVE int pelluna_surface_wide(MODULE_SURFACE *s) {
    return (s->ripple.dwFlags & RF_WIDE) != 0;
}

// The picture: BGR rows of nStride bytes.
EMSCRIPTEN_KEEPALIVE const BYTE *pelluna_surface_picture(MODULE_SURFACE *s) {
    return s->ripple.pSrcBits;
}

}  // extern "C"
