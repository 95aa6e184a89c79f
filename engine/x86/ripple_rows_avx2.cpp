// SPDX-License-Identifier: MIT
// AVX2 kernels: eight cells at a time, the samples gathered. Built with
// -mavx2 only; chosen only where the processor runs it.
#include <immintrin.h>

#include "ripple_cell.h"
#include "ripple_rows.h"

namespace {

// Steps the heights and renders the displaced picture in vectors of eight, leaving the rest of
// each row to the one-cell helpers. Stepping combines neighbours from pCur with the older height
// in pNew and stores the result over the latter, so the two buffers must be distinct. Rendering
// turns height differences into sample positions, then picks the cheapest way to fetch them: one
// load, separate loads or a masked gather. Rows write only to themselves, so ranges of rows may
// run in any order.
inline __m256i Load(const LONG *p) { return _mm256_loadu_si256((const __m256i *)p); }

// v - (v >> 5) after (s >> shift) - old, eight lanes.
inline __m256i Finish(__m256i s, int shift, __m256i old) {
    __m256i v = _mm256_sub_epi32(_mm256_sra_epi32(s, _mm_cvtsi32_si128(shift)), old);
    return _mm256_sub_epi32(v, _mm256_srai_epi32(v, 5));
}

void StepNormalRows(const RIPPLE_ROWS *p, LONG y0, LONG y1) {
    const size_t w = (size_t)p->nWidth;
    for (size_t y = (size_t)y0; y < (size_t)y1; ++y) {
        const LONG *c = p->pCur + y * w;
        LONG *o = p->pNew + y * w;
        size_t x = 1;
        // The loop stops once x + 8 reaches w, which leaves at most seven cells for the scalar
        // loop. The sums are kept in size_t on the left, since w - 8 would wrap for a narrow
        // surface.
        for (; x + 8 < w; x += 8) {
            __m256i s = _mm256_add_epi32(_mm256_add_epi32(Load(c + x - 1), Load(c + x + 1)),
                                         _mm256_add_epi32(Load(c - w + x), Load(c + w + x)));
            _mm256_storeu_si256((__m256i *)(o + x), Finish(s, 1, Load(o + x)));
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
        // Lane 7 reads three cells to its right, x + 10, so that must be at most w - 1. Columns 0
        // to 2 and the last three are never written here.
        for (; x + 10 < w; x += 8) {
            __m256i nearSum = _mm256_add_epi32(_mm256_add_epi32(Load(c + x - 2), Load(c + x - 1)),
                                               _mm256_add_epi32(Load(c + x + 1), Load(c + x + 2)));
            __m256i farSum = _mm256_add_epi32(Load(c + x - 3), Load(c + x + 3));
            __m256i vert = _mm256_add_epi32(Load(c - w + x), Load(c + w + x));
            __m256i s = _mm256_add_epi32(
                _mm256_add_epi32(nearSum, _mm256_slli_epi32(nearSum, 1)),
                _mm256_add_epi32(_mm256_slli_epi32(farSum, 1), _mm256_slli_epi32(vert, 3)));
            _mm256_storeu_si256((__m256i *)(o + x), Finish(s, 4, Load(o + x)));
        }
        for (; x + 3 < w; ++x) StepCellWide(c, c - w, c + w, o, x);
    }
}

// Eight 3-byte pixels at d as eight 32-bit lanes (the top bytes undefined);
// reads exactly the 24 bytes.
inline __m256i LoadPixels(const BYTE *d) {
    __m128i lo = _mm_loadu_si128((const __m128i *)d);
    // Bytes 12 to 23 of d, pixels 4 to 7, are moved to the bottom of their own half, because the
    // byte shuffle below cannot cross the 128-bit halves.
    __m128i hi = _mm_alignr_epi8(_mm_loadl_epi64((const __m128i *)(d + 16)), lo, 12);
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0,
                                            1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    return _mm256_shuffle_epi8(_mm256_set_m128i(hi, lo), spread);
}

// The low three bytes of eight lanes as 24 bytes at d; writes exactly those.
inline void StorePixels(BYTE *d, __m256i v) {
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
                                          1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    __m256i packed = _mm256_shuffle_epi8(v, pack);
    // Each half now holds 12 packed bytes and 4 zero bytes. Taking dwords 0, 1, 2, 4, 5, 6 closes
    // the gap between the halves.
    __m256i joined = _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
    // Sixteen bytes and then eight: a full 32-byte store would run over the pixels that follow.
    _mm_storeu_si128((__m128i *)d, _mm256_castsi256_si128(joined));
    _mm_storel_epi64((__m128i *)(d + 16), _mm256_extracti128_si256(joined, 1));
}

// Lanes whose v lies in 0..lim as unsigned: all ones.
inline __m256i Inside(__m256i v, __m256i lim) {
    // AVX2 has no unsigned compare, but the larger of v and lim equals lim just when v <= lim.
    // With lim = 9, v = 9 passes, while v = -1 is 0xFFFFFFFF and fails.
    return _mm256_cmpeq_epi32(_mm256_max_epu32(v, lim), lim);
}

void RenderRow(const RIPPLE_ROWS *p, LONG y) {
    const LONG w = p->nWidth, h = p->nHeight;
    const LONG *c = p->pShown + (size_t)y * (size_t)w;
    const LONG *up = c - w, *dn = c + w;
    const DWORD *still = p->pStill;
    BYTE *d = p->pDst + (size_t)y * (size_t)p->nStride;
    const __m256i limX = _mm256_set1_epi32(w - 1), limY = _mm256_set1_epi32(h - 1);
    const __m256i vw = _mm256_set1_epi32(w), vy = _mm256_set1_epi32(y);
    const __m256i zero = _mm256_setzero_si256(), iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i vx = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8);
    const DWORD *ahead = StillAhead(p, y);
    LONG x = 1;
    // vx advances in the loop header so that the continue statements below keep it in step with x.
    for (; x + 8 < w; x += 8, vx = _mm256_add_epi32(vx, _mm256_set1_epi32(8))) {
        _mm_prefetch((const char *)(ahead + x), _MM_HINT_T0);
        __m256i sx = _mm256_add_epi32(vx, _mm256_sub_epi32(Load(c + x - 1), Load(c + x + 1)));
        __m256i sy = _mm256_add_epi32(vy, _mm256_sub_epi32(Load(up + x), Load(dn + x)));
        __m256i ok = _mm256_and_si256(Inside(sx, limX), Inside(sy, limY));
        if (_mm256_testz_si256(ok, ok)) continue;  // every sample outside: nothing changes
        __m256i ix = _mm256_add_epi32(_mm256_mullo_epi32(sy, vw), sx);
        BYTE *q = d + 3 * (size_t)x;
        // Still water: eight samples side by side, all inside, are one load.
        __m256i base = _mm256_sub_epi32(ix, iota);
        // Every lane is compared with lane 0. Indexes 105 to 112 less 0 to 7 give 105 throughout,
        // which marks a run.
        __m256i run = _mm256_cmpeq_epi32(base, _mm256_permutevar8x32_epi32(base, zero));
        __m256i px;
        // A run alone is not enough: with w = 10, columns 9 and 10 of row 2 give the adjacent
        // indexes 29 and 30, yet column 10 is outside.
        if (_mm256_movemask_epi8(_mm256_and_si256(ok, run)) == -1) {
            uint32_t i0 = (uint32_t)_mm_cvtsi128_si32(_mm256_castsi256_si128(base));
            px = _mm256_loadu_si256((const __m256i *)(still + i0));
        } else if (_mm256_movemask_epi8(ok) == -1) {
            // Scattered samples, all inside: plain loads beat the gather here.
            alignas(32) uint32_t idx[8];
            _mm256_store_si256((__m256i *)idx, ix);
            StoreSamples(q, still, idx, 8);
            continue;
        } else {
            // Lanes not in ok are not read from still, however wild their index; they take the
            // frame's present pixel, so storing all 24 bytes puts it back unchanged.
            px = _mm256_mask_i32gather_epi32(LoadPixels(q), (const int *)still, ix, ok, 4);
        }
        StorePixels(q, px);
    }
    // Takes up to seven last pixels and stops before column w - 1, whose right neighbour would be
    // in the next row.
    for (; x + 1 < w; ++x) RenderPixel(c, up, dn, still, d, x, y, w, h);
}

void RenderRows(const RIPPLE_ROWS *p, LONG y0, LONG y1) {
    for (LONG y = y0; y < y1; ++y) RenderRow(p, y);
}

}  // namespace

extern const RIPPLE_KERNELS g_RippleAvx2 = {"avx2", StepNormalRows, StepWideRows, RenderRows};
