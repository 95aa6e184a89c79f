// Targets without x86 instruction sets: the SSSE3 converter reports itself
// unsupported, so the plain rows are always chosen.
#include "pixel_rows_simd.h"

bool RowFromDib24Ssse3Supported(void) { return false; }

void RowFromDib24Ssse3(const BYTE *pSrc, uint32_t *pDst, int cx) {
    RowFromDib24Plain(pSrc, pDst, cx);
}
