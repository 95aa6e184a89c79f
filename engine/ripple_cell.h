// SPDX-License-Identifier: MIT
// One cell of the step and one pixel of the render, as scalar code: the
// reference every wider path matches bit for bit, and the tails of its rows.
#ifndef PELLUNA_ENGINE_RIPPLE_CELL_H
#define PELLUNA_ENGINE_RIPPLE_CELL_H

#include <stddef.h>
#include <string.h>

#include "pelluna/ripple.h"
#include "wrap32.h"

// v - v/32 with the shift rounding toward minus infinity; cannot overflow.
static inline LONG Damp(LONG v) { return v - (v >> 5); }

// Interior of the normal kernel: half the four-neighbour sum (floor) minus
// the previous height. c, up, dn: the current row and its neighbours.
static inline void StepCellNormal(const LONG *c, const LONG *up, const LONG *dn, LONG *o,
                                  size_t x) {
    uint32_t s = U32(c[x - 1]) + U32(c[x + 1]) + U32(up[x]) + U32(dn[x]);
    o[x] = Damp(WrapSub(S32(s) >> 1, o[x]));
}

// Weights 2,3,3,0,3,3,2 across and 8 above and below: 32 in all, so s >> 4
// is twice a weighted mean.
static inline void StepCellWide(const LONG *c, const LONG *up, const LONG *dn, LONG *o, size_t x) {
    uint32_t sumNear = U32(c[x - 2]) + U32(c[x - 1]) + U32(c[x + 1]) + U32(c[x + 2]);
    uint32_t sumFar = U32(c[x - 3]) + U32(c[x + 3]);
    uint32_t vert = U32(up[x]) + U32(dn[x]);
    uint32_t s = 3u * sumNear + 2u * sumFar + 8u * vert;
    o[x] = Damp(WrapSub(S32(s) >> 4, o[x]));
}

// Pixel x of row y shows the still pixel its slope points at; a sample
// outside the picture leaves the old colour. Height differences are pixel
// offsets; sums wrap like the heights.
static inline void RenderPixel(const LONG *c, const LONG *up, const LONG *dn, const DWORD *still,
                               BYTE *d, LONG x, LONG y, LONG w, LONG h) {
    LONG sx = WrapAdd(x, WrapSub(c[x - 1], c[x + 1]));
    LONG sy = WrapAdd(y, WrapSub(up[x], dn[x]));
    if (U32(sx) > U32(w - 1) || U32(sy) > U32(h - 1)) return;
    DWORD v = still[(size_t)sy * (size_t)w + (size_t)sx];
    BYTE *p = d + 3 * (size_t)x;
    p[0] = (BYTE)v;
    p[1] = (BYTE)(v >> 8);
    p[2] = (BYTE)(v >> 16);
}

// n pixels at q whose samples all lie inside, one plain load and one
// four-byte store each, in ascending order: each store's fourth byte is
// overwritten by the next, and the last puts back the byte that follows
// (which the row always has: pixel W - 1 is never rendered).
static inline void StoreSamples(BYTE *q, const DWORD *still, const uint32_t *idx, int n) {
    uint32_t after = (uint32_t)q[3 * n] << 24;
    for (int k = 0; k + 1 < n; ++k) {
        uint32_t v = still[idx[k]];
        memcpy(q + 3 * k, &v, 4);
    }
    uint32_t v = still[idx[n - 1]] | after;
    memcpy(q + 3 * (n - 1), &v, 4);
}

#endif  // PELLUNA_ENGINE_RIPPLE_CELL_H
