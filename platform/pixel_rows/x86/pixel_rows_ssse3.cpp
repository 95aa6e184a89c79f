// SPDX-License-Identifier: MIT
// 24-bit DIB rows to the screen format with SSSE3: one 16-byte load and one
// byte shuffle give four pixels. Built with -mssse3 only; chosen only where
// the processor runs it.
#include "pixel_rows_paths.h"

#include <tmmintrin.h>

void RowFromDib24Ssse3(const BYTE *pSrc, uint32_t *pDst, int cx) {
    // Bytes 0-11 hold four pixels; -1 clears the unused byte.
    const __m128i kSpread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int x = 0;
    // The load reads 16 bytes from pixel x: pixels x to x + 5 must exist.
    for (; x + 6 <= cx; x += 4, pSrc += 12) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pSrc));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pDst + x), _mm_shuffle_epi8(v, kSpread));
    }
    RowFromDib24Plain(pSrc, pDst + x, cx - x);
}
