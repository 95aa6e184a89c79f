// SPDX-License-Identifier: MIT
// AVX-512 kernels: sixteen cells at a time; the samples gathered and stored
// under a byte mask, so pixels whose sample is outside are never touched.
// Built with -mavx512f -mavx512bw only; chosen only where the processor runs it.
#include <immintrin.h>
#include <stdint.h>

#include "ripple_cell.h"
#include "ripple_rows.h"

namespace {

inline __m512i Load(const LONG *p) { return _mm512_loadu_si512((const void *)p); }

// v - (v >> 5) after (s >> shift) - old, sixteen lanes.
inline __m512i Finish(__m512i s, unsigned shift, __m512i old) {
    __m512i v = _mm512_sub_epi32(_mm512_srai_epi32(s, shift), old);
    return _mm512_sub_epi32(v, _mm512_srai_epi32(v, 5));
}

// The lanes of a vector at the end of a row: all sixteen, or the first n.
inline __mmask16 Lanes(LONG n) { return n >= 16 ? (__mmask16)0xFFFF : (__mmask16)((1u << n) - 1); }

// Cells of the masked lanes; the others read as zero and are never written,
// so a row's last cells take a vector of their own instead of a scalar loop.
inline __m512i LoadLanes(const LONG *p, __mmask16 lanes) {
    return _mm512_maskz_loadu_epi32(lanes, (const void *)p);
}

void StepNormalRows(const RIPPLE_ROWS *p, LONG y0, LONG y1) {
    const size_t w = (size_t)p->nWidth;
    for (size_t y = (size_t)y0; y < (size_t)y1; ++y) {
        const LONG *c = p->pCur + y * w;
        LONG *o = p->pNew + y * w;
        size_t x = 1;
        for (; x + 16 < w; x += 16) {
            __m512i s = _mm512_add_epi32(_mm512_add_epi32(Load(c + x - 1), Load(c + x + 1)),
                                         _mm512_add_epi32(Load(c - w + x), Load(c + w + x)));
            _mm512_storeu_si512((void *)(o + x), Finish(s, 1, Load(o + x)));
        }
        if (x + 1 < w) {
            __mmask16 m = Lanes((LONG)(w - 1 - x));
            __m512i s = _mm512_add_epi32(
                _mm512_add_epi32(LoadLanes(c + x - 1, m), LoadLanes(c + x + 1, m)),
                _mm512_add_epi32(LoadLanes(c - w + x, m), LoadLanes(c + w + x, m)));
            _mm512_mask_storeu_epi32((void *)(o + x), m, Finish(s, 1, LoadLanes(o + x, m)));
        }
    }
}

// Sixteen cells of the wide kernel at x, those of the masked lanes written.
inline void StepWide16(const LONG *c, LONG *o, size_t w, size_t x, __mmask16 m) {
    __m512i nearSum =
        _mm512_add_epi32(_mm512_add_epi32(LoadLanes(c + x - 2, m), LoadLanes(c + x - 1, m)),
                         _mm512_add_epi32(LoadLanes(c + x + 1, m), LoadLanes(c + x + 2, m)));
    __m512i farSum = _mm512_add_epi32(LoadLanes(c + x - 3, m), LoadLanes(c + x + 3, m));
    __m512i vert = _mm512_add_epi32(LoadLanes(c - w + x, m), LoadLanes(c + w + x, m));
    __m512i s = _mm512_add_epi32(
        _mm512_add_epi32(nearSum, _mm512_slli_epi32(nearSum, 1)),
        _mm512_add_epi32(_mm512_slli_epi32(farSum, 1), _mm512_slli_epi32(vert, 3)));
    _mm512_mask_storeu_epi32((void *)(o + x), m, Finish(s, 4, LoadLanes(o + x, m)));
}

void StepWideRows(const RIPPLE_ROWS *p, LONG y0, LONG y1) {
    const size_t w = (size_t)p->nWidth;
    for (size_t y = (size_t)y0; y < (size_t)y1; ++y) {
        const LONG *c = p->pCur + y * w;
        LONG *o = p->pNew + y * w;
        size_t x = 3;
        for (; x + 18 < w; x += 16) StepWide16(c, o, w, x, 0xFFFF);
        if (x + 3 < w) StepWide16(c, o, w, x, Lanes((LONG)(w - 3 - x)));
    }
}

// The low three bytes of sixteen lanes as 48 packed bytes (the top 16 zero).
inline __m512i Pack(__m512i v) {
    const __m512i pack = _mm512_broadcast_i32x4(
        _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
    const __m512i join = _mm512_setr_epi32(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15, 15, 15, 15);
    return _mm512_maskz_permutexvar_epi32(0x0FFF, join, _mm512_shuffle_epi8(v, pack));
}

void RenderRow(const RIPPLE_ROWS *p, LONG y) {
    const LONG w = p->nWidth, h = p->nHeight;
    const LONG *c = p->pShown + (size_t)y * (size_t)w;
    const LONG *up = c - w, *dn = c + w;
    const DWORD *still = p->pStill;
    BYTE *d = p->pDst + (size_t)y * (size_t)p->nStride;
    const __m512i limX = _mm512_set1_epi32(w - 1), limY = _mm512_set1_epi32(h - 1);
    const __m512i vw = _mm512_set1_epi32(w), vy = _mm512_set1_epi32(y);
    const __m512i ones = _mm512_set1_epi32(-1), zero = _mm512_setzero_si512();
    const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m512i vx = _mm512_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const DWORD *ahead = StillAhead(p, y);
    // The row's last pixels take a vector of their own, its lanes cut to them.
    for (LONG x = 1; x + 1 < w; x += 16, vx = _mm512_add_epi32(vx, _mm512_set1_epi32(16))) {
        const __mmask16 lanes = Lanes(w - 1 - x);
        _mm_prefetch((const char *)(ahead + x), _MM_HINT_T0);
        __m512i sx = _mm512_add_epi32(
            vx, _mm512_sub_epi32(LoadLanes(c + x - 1, lanes), LoadLanes(c + x + 1, lanes)));
        __m512i sy = _mm512_add_epi32(
            vy, _mm512_sub_epi32(LoadLanes(up + x, lanes), LoadLanes(dn + x, lanes)));
        __mmask16 ok =
            lanes & _mm512_cmple_epu32_mask(sx, limX) & _mm512_cmple_epu32_mask(sy, limY);
        if (ok == 0) continue;  // every sample outside: nothing to store
        __m512i ix = _mm512_add_epi32(_mm512_mullo_epi32(sy, vw), sx);
        BYTE *q = d + 3 * (size_t)x;
        // Still water: samples side by side, all inside, are one load.
        __m512i base = _mm512_sub_epi32(ix, iota);
        __mmask16 run = _mm512_cmpeq_epi32_mask(base, _mm512_permutexvar_epi32(zero, base));
        __m512i px;
        if ((__mmask16)(ok & run) == lanes) {
            uint32_t i0 = (uint32_t)_mm_cvtsi128_si32(_mm512_castsi512_si128(base));
            px = _mm512_maskz_loadu_epi32(lanes, (const void *)(still + i0));
        } else if (ok == lanes) {
            // Scattered samples, all inside: plain loads beat the gather here.
            alignas(64) uint32_t idx[16];
            _mm512_store_si512((void *)idx, ix);
            if (lanes == 0xFFFF) {
                StoreSamples(q, still, idx, 16);
            } else {
                StoreSamples(q, still, idx, w - 1 - x);
            }
            continue;
        } else {
            px = _mm512_mask_i32gather_epi32(zero, ok, ix, still, 4);
        }
        // Three mask bits per pixel whose sample lies inside.
        __mmask64 bytes = _mm512_movepi8_mask(Pack(_mm512_maskz_mov_epi32(ok, ones)));
        _mm512_mask_storeu_epi8(q, bytes, Pack(px));
    }
}

void RenderRows(const RIPPLE_ROWS *p, LONG y0, LONG y1) {
    for (LONG y = y0; y < y1; ++y) RenderRow(p, y);
}

}  // namespace

extern const RIPPLE_KERNELS g_RippleAvx512 = {"avx512", StepNormalRows, StepWideRows, RenderRows};
