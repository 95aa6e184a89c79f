// SPDX-License-Identifier: MIT
// WebAssembly 128-bit SIMD kernels: four cells at a time, written for the
// instruction set itself (unsigned compares and a 32-bit multiply, which
// SSE2 lacks). Built with -msimd128 only.
#include <wasm_simd128.h>

#include "ripple_cell.h"
#include "ripple_rows.h"

namespace {

// Advances a field of heights and draws a still picture displaced by its slopes, a range of rows
// per call. The step functions read pCur and overwrite pNew, whose older heights are an input too,
// so a second pass over the same rows would give other results. Rendering reads only pShown and
// copies still pixels into the frame. Rows y0 - 1 and y1 are read as neighbours and must exist.
// Each row goes by vectors first, then cell by cell.
inline v128_t Load(const LONG *p) { return wasm_v128_load(p); }

// v - (v >> 5) after (s >> shift) - old, four lanes.
inline v128_t Finish(v128_t s, uint32_t shift, v128_t old) {
    // Both shifts are arithmetic and round down, so damping is uneven about zero: 31 stays 31 and
    // 33 becomes 32, but -1 becomes 0 and -33 becomes -31.
    v128_t v = wasm_i32x4_sub(wasm_i32x4_shr(s, shift), old);
    return wasm_i32x4_sub(v, wasm_i32x4_shr(v, 5));
}

void StepNormalRows(const RIPPLE_ROWS *p, LONG y0, LONG y1) {
    const size_t w = (size_t)p->nWidth;
    for (size_t y = (size_t)y0; y < (size_t)y1; ++y) {
        const LONG *c = p->pCur + y * w;
        LONG *o = p->pNew + y * w;
        size_t x = 1;
        // Lane 3 reads its right neighbour at x + 4, which must lie in the row. With w = 10,
        // vectors at 1 and 5 cover cells 1 to 8, and the border columns stay unwritten.
        for (; x + 4 < w; x += 4) {
            v128_t s = wasm_i32x4_add(wasm_i32x4_add(Load(c + x - 1), Load(c + x + 1)),
                                      wasm_i32x4_add(Load(c - w + x), Load(c + w + x)));
            wasm_v128_store(o + x, Finish(s, 1, Load(o + x)));
        }
        for (; x + 1 < w; ++x) StepCellNormal(c, c - w, c + w, o, x);
    }
}

void StepWideRows(const RIPPLE_ROWS *p, LONG y0, LONG y1) {
    const size_t w = (size_t)p->nWidth;
    for (size_t y = (size_t)y0; y < (size_t)y1; ++y) {
        const LONG *c = p->pCur + y * w;
        LONG *o = p->pNew + y * w;
        size_t x = 3;
        for (; x + 6 < w; x += 4) {
            v128_t nearSum = wasm_i32x4_add(wasm_i32x4_add(Load(c + x - 2), Load(c + x - 1)),
                                            wasm_i32x4_add(Load(c + x + 1), Load(c + x + 2)));
            v128_t farSum = wasm_i32x4_add(Load(c + x - 3), Load(c + x + 3));
            v128_t vert = wasm_i32x4_add(Load(c - w + x), Load(c + w + x));
            // The weights 3, 2 and 8 add up to 4 * 3 + 2 * 2 + 2 * 8 = 32, so the shift by 4
            // leaves twice the weighted mean, just as the shift by 1 does for four plain
            // neighbours.
            v128_t s =
                wasm_i32x4_add(wasm_i32x4_add(nearSum, wasm_i32x4_shl(nearSum, 1)),
                               wasm_i32x4_add(wasm_i32x4_shl(farSum, 1), wasm_i32x4_shl(vert, 3)));
            wasm_v128_store(o + x, Finish(s, 4, Load(o + x)));
        }
        for (; x + 3 < w; ++x) StepCellWide(c, c - w, c + w, o, x);
    }
}

void RenderRow(const RIPPLE_ROWS *p, LONG y) {
    const LONG w = p->nWidth, h = p->nHeight;
    const LONG *c = p->pShown + (size_t)y * (size_t)w;
    const LONG *up = c - w, *dn = c + w;
    const DWORD *still = p->pStill;
    BYTE *d = p->pDst + (size_t)y * (size_t)p->nStride;
    const v128_t limX = wasm_i32x4_splat(w - 1), limY = wasm_i32x4_splat(h - 1);
    const v128_t vw = wasm_i32x4_splat(w), vy = wasm_i32x4_splat(y);
    v128_t vx = wasm_i32x4_make(1, 2, 3, 4);
    uint32_t ix[4];
    LONG x = 1;
    for (; x + 4 < w; x += 4, vx = wasm_i32x4_add(vx, wasm_i32x4_splat(4))) {
        v128_t sx = wasm_i32x4_add(vx, wasm_i32x4_sub(Load(c + x - 1), Load(c + x + 1)));
        v128_t sy = wasm_i32x4_add(vy, wasm_i32x4_sub(Load(up + x), Load(dn + x)));
        // One unsigned compare covers both ends: a column of -1 reads as 0xFFFFFFFF and exceeds w
        // - 1.
        v128_t bad = wasm_v128_or(wasm_u32x4_gt(sx, limX), wasm_u32x4_gt(sy, limY));
        // Computed for bad lanes too, whose indexes must not be used to read still.
        wasm_v128_store(ix, wasm_i32x4_add(wasm_i32x4_mul(sy, vw), sx));
        BYTE *q = d + 3 * (size_t)x;
        if (!wasm_v128_any_true(bad)) {
            StoreSamples(q, still, ix, 4);
            continue;
        }
        int mask = wasm_i32x4_bitmask(bad);
        for (int i = 0; i < 4; ++i) {
            // A pixel whose sample is outside keeps what the frame already holds.
            if (mask & (1 << i)) continue;
            DWORD v = still[ix[i]];
            q[3 * i] = (BYTE)v;
            q[3 * i + 1] = (BYTE)(v >> 8);
            q[3 * i + 2] = (BYTE)(v >> 16);
        }
    }
    for (; x + 1 < w; ++x) RenderPixel(c, up, dn, still, d, x, y, w, h);
}

void RenderRows(const RIPPLE_ROWS *p, LONG y0, LONG y1) {
    for (LONG y = y0; y < y1; ++y) RenderRow(p, y);
}

}  // namespace

extern const RIPPLE_KERNELS g_RippleWasm128 = {"wasm128", StepNormalRows, StepWideRows, RenderRows};
