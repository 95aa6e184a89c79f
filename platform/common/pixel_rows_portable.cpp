// Targets without x86 instruction sets: the AVX2 and SSSE3 converters report
// themselves unsupported, so the plain rows are always chosen.
#include "pixel_rows_simd.h"

bool RowFromDib24Avx2Supported(void) { return false; }

void RowFromDib24Avx2(const BYTE *pSrc, uint32_t *pDst, int cx) {
    RowFromDib24Plain(pSrc, pDst, cx);
}

bool RowFromDib24Ssse3Supported(void) { return false; }

void RowFromDib24Ssse3(const BYTE *pSrc, uint32_t *pDst, int cx) {
    RowFromDib24Plain(pSrc, pDst, cx);
}
