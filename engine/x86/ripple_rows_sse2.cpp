// SPDX-License-Identifier: MIT
// SSE2 kernels: four cells at a time. Built with -msse2 only.
#include <emmintrin.h>
#include <string.h>

#include "ripple_cell.h"
#include "ripple_rows.h"

namespace {

// Moves the heights on by one step and draws the still picture through them, with baseline
// instructions only. What SSE2 lacks is built from what it has: the 32-bit multiply from two
// widening ones, the unsigned compare from a signed one with flipped sign bits. The step functions
// replace the older heights in pNew by the new ones, reading neighbours from pCur alone. The
// render path computes four sample positions, stores all four pixels at once if they are inside,
// and otherwise goes lane by lane.
inline __m128i Load(const LONG *p) { return _mm_loadu_si128((const __m128i *)p); }

// v - (v >> 5) after (s >> shift) - old, four lanes.
inline __m128i Finish(__m128i s, int shift, __m128i old) {
    __m128i v = _mm_sub_epi32(_mm_sra_epi32(s, _mm_cvtsi32_si128(shift)), old);
    return _mm_sub_epi32(v, _mm_srai_epi32(v, 5));
}

void StepNormalRows(const RIPPLE_ROWS *p, LONG y0, LONG y1) {
    const size_t w = (size_t)p->nWidth;
    for (size_t y = (size_t)y0; y < (size_t)y1; ++y) {
        const LONG *c = p->pCur + y * w;
        LONG *o = p->pNew + y * w;
        size_t x = 1;
        // Cells 1 to w - 2 are covered, at most three of them by the scalar loop; a surface
        // narrower than 3 has none.
        for (; x + 4 < w; x += 4) {
            __m128i s = _mm_add_epi32(_mm_add_epi32(Load(c + x - 1), Load(c + x + 1)),
                                      _mm_add_epi32(Load(c - w + x), Load(c + w + x)));
            _mm_storeu_si128((__m128i *)(o + x), Finish(s, 1, Load(o + x)));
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
        // Lane 3 reads cell x + 6, so the vector loop needs that cell in the row. With w = 10 one
        // vector at 3 covers cells 3 to 6, all that have three neighbours on both sides.
        for (; x + 6 < w; x += 4) {
            __m128i nearSum = _mm_add_epi32(_mm_add_epi32(Load(c + x - 2), Load(c + x - 1)),
                                            _mm_add_epi32(Load(c + x + 1), Load(c + x + 2)));
            __m128i farSum = _mm_add_epi32(Load(c + x - 3), Load(c + x + 3));
            __m128i vert = _mm_add_epi32(Load(c - w + x), Load(c + w + x));
            __m128i s =
                _mm_add_epi32(_mm_add_epi32(nearSum, _mm_slli_epi32(nearSum, 1)),
                              _mm_add_epi32(_mm_slli_epi32(farSum, 1), _mm_slli_epi32(vert, 3)));
            _mm_storeu_si128((__m128i *)(o + x), Finish(s, 4, Load(o + x)));
        }
        for (; x + 3 < w; ++x) StepCellWide(c, c - w, c + w, o, x);
    }
}

// Low 32 bits of a * b in each lane (SSE2 has only the 32x32->64 multiply).
inline __m128i MulLo(__m128i a, __m128i b) {
    // Multiplies lanes 0 and 2 only; the byte shifts below bring lanes 1 and 3 into those places.
    // Low halves are the same for signed and unsigned factors, so a negative row is no special
    // case.
    __m128i even = _mm_mul_epu32(a, b);
    __m128i odd = _mm_mul_epu32(_mm_srli_si128(a, 4), _mm_srli_si128(b, 4));
    // 0x08 gathers the low halves of both products in lanes 0 and 1, and the unpack interleaves
    // them back into the order 0, 1, 2, 3.
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
}

// Lanes whose v lies outside 0..lim as unsigned: all ones.
inline __m128i Outside(__m128i v, __m128i limFlipped) {
    // Flipping the sign bit makes a signed compare order values as unsigned. The caller must pass
    // the limit already flipped, as RenderRow does once per row.
    const __m128i sign = _mm_set1_epi32((int)0x80000000u);
    return _mm_cmpgt_epi32(_mm_xor_si128(v, sign), limFlipped);
}

// Four still pixels into twelve frame bytes.
inline void Store4(BYTE *d, const DWORD *still, const uint32_t *ix) {
    uint64_t p0 = still[ix[0]], p1 = still[ix[1]], p2 = still[ix[2]];
    uint32_t p3 = still[ix[3]];
    // Pixel 2 straddles the two words: of 0x00CCBBAA, BBAA ends lo and CC begins hi. The top bytes
    // of the first three pixels must be zero, or they would be ORed into the pixel that follows.
    uint64_t lo = p0 | p1 << 24 | p2 << 48;
    uint32_t hi = (uint32_t)(p2 >> 16) | p3 << 8;
    // Together exactly twelve bytes, at any alignment, in the little-endian order the shifts rely
    // on.
    memcpy(d, &lo, 8);
    memcpy(d + 8, &hi, 4);
}

void RenderRow(const RIPPLE_ROWS *p, LONG y) {
    const LONG w = p->nWidth, h = p->nHeight;
    const LONG *c = p->pShown + (size_t)y * (size_t)w;
    const LONG *up = c - w, *dn = c + w;
    const DWORD *still = p->pStill;
    BYTE *d = p->pDst + (size_t)y * (size_t)p->nStride;
    const __m128i sign = _mm_set1_epi32((int)0x80000000u);
    const __m128i limX = _mm_xor_si128(_mm_set1_epi32(w - 1), sign);
    const __m128i limY = _mm_xor_si128(_mm_set1_epi32(h - 1), sign);
    const __m128i vw = _mm_set1_epi32(w);
    const __m128i vy = _mm_set1_epi32(y);
    __m128i vx = _mm_setr_epi32(1, 2, 3, 4);
    alignas(16) uint32_t ix[4];
    const DWORD *ahead = StillAhead(p, y);
    LONG x = 1;
    for (; x + 4 < w; x += 4, vx = _mm_add_epi32(vx, _mm_set1_epi32(4))) {
        // x runs 1, 5, 9, 13, 17, so this holds on every fourth pass: one prefetch per 16 pixels,
        // which are 64 bytes of still.
        if ((x & 15) == 1) _mm_prefetch((const char *)(ahead + x), _MM_HINT_T0);
        __m128i sx = _mm_add_epi32(vx, _mm_sub_epi32(Load(c + x - 1), Load(c + x + 1)));
        __m128i sy = _mm_add_epi32(vy, _mm_sub_epi32(Load(up + x), Load(dn + x)));
        __m128i bad = _mm_or_si128(Outside(sx, limX), Outside(sy, limY));
        _mm_store_si128((__m128i *)ix, _mm_add_epi32(MulLo(sy, vw), sx));
        // One bit per lane, taken from its sign; a set bit means the sample is outside and the
        // pixel is left alone.
        int mask = _mm_movemask_ps(_mm_castsi128_ps(bad));
        if (mask == 0) {
            Store4(d + 3 * (size_t)x, still, ix);
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            if (mask & (1 << i)) continue;
            DWORD v = still[ix[i]];
            BYTE *q = d + 3 * (size_t)(x + i);
            q[0] = (BYTE)v;
            q[1] = (BYTE)(v >> 8);
            q[2] = (BYTE)(v >> 16);
        }
    }
    for (; x + 1 < w; ++x) RenderPixel(c, up, dn, still, d, x, y, w, h);
}

void RenderRows(const RIPPLE_ROWS *p, LONG y0, LONG y1) {
    for (LONG y = y0; y < y1; ++y) RenderRow(p, y);
}

}  // namespace

// The functions have internal linkage and share their names with the other kernels, so they are
// reached through this table; extern gives the const object external linkage.
extern const RIPPLE_KERNELS g_RippleSse2 = {"sse2", StepNormalRows, StepWideRows, RenderRows};
