// SPDX-License-Identifier: MIT
// 24-bit DIB rows to the screen format with AVX2: one 32-byte load, a dword
// permute that starts the upper lane at pixel 4, and a byte shuffle per lane
// give eight pixels. Built with -mavx2 only; chosen only where the
// processor runs it.
#include "pixel_rows_paths.h"

#include <immintrin.h>

void RowFromDib24Avx2(const BYTE *pSrc, uint32_t *pDst, int cx) {
    // Dwords 0-2 hold pixels 0-3, dwords 3-5 pixels 4-7; -1 clears the unused byte.
    const __m256i kLanes = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
    const __m256i kSpread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,
                                             0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int x = 0;
    // The load reads 32 bytes from pixel x: pixels x to x + 10 must exist.
    for (; x + 11 <= cx; x += 8, pSrc += 24) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pSrc));
        v = _mm256_permutevar8x32_epi32(v, kLanes);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(pDst + x), _mm256_shuffle_epi8(v, kSpread));
    }
    RowFromDib24Plain(pSrc, pDst + x, cx - x);
}
