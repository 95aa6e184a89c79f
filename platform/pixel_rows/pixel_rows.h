// SPDX-License-Identifier: MIT
// Conversions between the screen format (uint32_t 0xXXRRGGBB, bytes blue,
// green, red and a fourth byte that only 32-bit DIBs set and read) and
// BI_RGB DIB rows of 16, 24 or 32 bits per pixel, and
// the copy that tells which pixels of a row changed.
#ifndef PELLUNA_PLATFORM_PIXEL_ROWS_H
#define PELLUNA_PLATFORM_PIXEL_ROWS_H

#include <stddef.h>
#include <stdint.h>

#include "pelluna/win32.h"

// Largest bitmap or client side, pixels; larger sizes fail. The common
// part and the BMP reader both hold to it, so a DIB row's bytes
// (DibStride) stay far from overflow.
#define PLATFORM_MAX_SIDE 32767

// Bytes per DIB row of cx pixels at nBits per pixel, rounded up to 4.
size_t DibStride(int cx, int nBits);

// A channel value of nWidth bits (1 to 8) widened to 8 bits by repeating
// its bits from the top, as the reference readers of 16-bit and bit-field
// pixels do: 5 bits abcde become abcdeabc, 1 bit is 0 or 255.
BYTE WidenChannel(uint32_t v, int nWidth);

// One row of cx pixels; nBits is 16 (5-5-5, the top bit 0), 24 or 32. RowToDib gives a 32-bit DIB
// the pixel's fourth byte; RowFromDib keeps a 32-bit DIB's fourth byte only with bKeepFourth
// (SetDIBits; pictures keep their colours alone), and clears it otherwise. RowFromDib takes the
// fastest 24-bit converter the processor has (PixelRows24Paths); every one gives the plain one's
// bytes.
void RowToDib(const uint32_t *pSrc, BYTE *pDst, int cx, int nBits);
void RowFromDib(const BYTE *pSrc, uint32_t *pDst, int cx, int nBits, bool bKeepFourth = false);

// A 24-bit row converter: cx pixels of 3 bytes each, reading no byte past
// the row's last pixel.
typedef void (*ROW_FROM_DIB24)(const BYTE *pSrc, uint32_t *pDst, int cx);

// The plain converter, the reference of every other.
void RowFromDib24Plain(const BYTE *pSrc, uint32_t *pDst, int cx);

// The converters this processor runs under the probe's mask (cpu.h),
// fastest first, the plain one last; returns how many were written (at
// most cMax).
int PixelRows24Paths(ROW_FROM_DIB24 *pPaths, int cMax);

// Copies cx pixels from pSrc to pDst and reports the span [*pLeft, *pRight)
// of the pixels whose value changed; false (span untouched) when none did.
// The rows must not overlap. Reads both rows, writes only the changed span.
bool CopyChangedRow(const uint32_t *pSrc, uint32_t *pDst, int cx, int *pLeft, int *pRight);

#endif  // PELLUNA_PLATFORM_PIXEL_ROWS_H
