// SPDX-License-Identifier: MIT
// New screen-format bitmaps made from pixel rows or from a BMP file image.
#ifndef PELLUNA_PLATFORM_BITMAP_LOAD_H
#define PELLUNA_PLATFORM_BITMAP_LOAD_H

#include <stddef.h>

#include "pelluna/win32.h"

// A cx x cy bitmap from DIB rows of nBits (24 or 32): pTopRow is the top
// row, the next row down is nStep bytes further (negative for bottom-up
// data). NULL for a bad size.
HBITMAP BitmapFromRows(int cx, int cy, const BYTE *pTopRow, ptrdiff_t nStep, int nBits);

// A bitmap from the bytes of a BMP file, any form BmpFileParse reads
// (bmp_file.h). NULL for anything else, truncated or damaged.
HBITMAP BitmapFromBmpFile(const BYTE *pData, size_t cbData);

#endif  // PELLUNA_PLATFORM_BITMAP_LOAD_H
