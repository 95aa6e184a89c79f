// SPDX-License-Identifier: MIT
// The 24-bit row converters that need an instruction set beyond the
// baseline, in a folder per family (x86/, wasm/), each file built for its
// own set only; each family lists them in its pixel_rows_*.cpp
// (pixel_rows_none.cpp where the build has none). RowFromDib24Plain
// (pixel_rows.cpp) is the reference.
#ifndef PELLUNA_PLATFORM_PIXEL_ROWS_PATHS_H
#define PELLUNA_PLATFORM_PIXEL_ROWS_PATHS_H

#include <stdint.h>

#include "pixel_rows.h"

// A converter of this build's family and the CPU_* bits (cpu.h) it needs.
struct PIXEL_ROWS_PATH {
    const char *pszName;
    uint32_t uNeeds;
    ROW_FROM_DIB24 pfnFromDib24;
};

// The family's converters, fastest first, the plain one not among them,
// ending with a NULL name.
extern const PIXEL_ROWS_PATH g_aPixelRowsPaths[];

// AVX2: eight pixels per dword permute and byte shuffle (x86/).
void RowFromDib24Avx2(const BYTE *pSrc, uint32_t *pDst, int cx);

// SSSE3: four pixels per byte shuffle (x86/).
void RowFromDib24Ssse3(const BYTE *pSrc, uint32_t *pDst, int cx);

// WebAssembly SIMD: four pixels per byte swizzle (wasm/).
void RowFromDib24Wasm128(const BYTE *pSrc, uint32_t *pDst, int cx);

#endif  // PELLUNA_PLATFORM_PIXEL_ROWS_PATHS_H
