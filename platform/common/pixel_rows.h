// Conversions between the screen format (uint32_t 0x00RRGGBB, bytes blue,
// green, red, unused) and BI_RGB DIB rows of 24 or 32 bits per pixel.
#ifndef PELLUNA_PLATFORM_PIXEL_ROWS_H
#define PELLUNA_PLATFORM_PIXEL_ROWS_H

#include <stddef.h>
#include <stdint.h>

#include "win32.h"

// Bytes per DIB row of cx pixels at nBits (24 or 32), rounded up to 4.
size_t DibStride(int cx, int nBits);

// One row of cx pixels; nBits is 24 or 32. The unused byte is written as 0
// and ignored on reading.
void RowToDib(const uint32_t *pSrc, BYTE *pDst, int cx, int nBits);
void RowFromDib(const BYTE *pSrc, uint32_t *pDst, int cx, int nBits);

#endif  // PELLUNA_PLATFORM_PIXEL_ROWS_H
