// The row converters that need an instruction set beyond the baseline,
// each in a file of its own. A converter whose instruction set this build
// or processor lacks reports itself unsupported and is never called.
#ifndef PELLUNA_PLATFORM_PIXEL_ROWS_SIMD_H
#define PELLUNA_PLATFORM_PIXEL_ROWS_SIMD_H

#include "pixel_rows.h"

// AVX2: eight pixels per dword permute and byte shuffle.
bool RowFromDib24Avx2Supported(void);
void RowFromDib24Avx2(const BYTE *pSrc, uint32_t *pDst, int cx);

// SSSE3: four pixels per byte shuffle.
bool RowFromDib24Ssse3Supported(void);
void RowFromDib24Ssse3(const BYTE *pSrc, uint32_t *pDst, int cx);

#endif  // PELLUNA_PLATFORM_PIXEL_ROWS_SIMD_H
