// SPDX-License-Identifier: MIT
// BMP file images, as the stand-in's LoadBitmapA and pelluna-render read
// them: every uncompressed and run-length variant of the Windows formats
// and the OS/2 core header. Defined in platform/bmp_file/bmp_file.cpp, the
// library pelluna_bmp_file; in-tree only, not installed.
#ifndef PELLUNA_PLATFORM_BMP_FILE_H
#define PELLUNA_PLATFORM_BMP_FILE_H

#include <stddef.h>
#include <stdint.h>

#include "win32.h"

// What a BMP file image holds, every part of it inside the data: cx x cy
// pixels of nBits (1, 4, 8, 16, 24 or 32), uncompressed, RLE8 or RLE4.
struct BMP_FILE_LAYOUT {
    int cx;
    int cy;
    int nBits;
    int nRunLength;        // 0, or 8 or 4 for RLE8 or RLE4
    bool bTopDown;         // rows stored top row first
    const BYTE *pPalette;  // nColours entries of cbEntry bytes, blue first
    int nColours;          // at most 1 << nBits for palette pictures
    int cbEntry;           // 4, or 3 for the OS/2 core header
    uint32_t adwMask[3];   // red, green and blue bits of 16- and 32-bit pixels
    const BYTE *pBits;     // the pixel data
    size_t cbBits;         // its bytes up to the end of the data
};

// NULL when pData is a BMP file image the stand-in reads (sides up to
// 32767), with pLayout filled in; otherwise the reason it is not, as a
// fixed text.
const char *BmpFileParse(const BYTE *pData, size_t cbData, BMP_FILE_LAYOUT *pLayout);

// Receives row y (0 the top) of cx pixels as 0x00RRGGBB.
typedef void (*BMP_ROW_FN)(void *pUser, int y, const uint32_t *pRow);

// Decodes every row of a parsed image, each once, in the order stored.
// Palette indices past the palette and pixels a run-length image skips
// are black. NULL on success, else the reason (damaged run-length data),
// after which the rows given so far are to be dropped.
const char *BmpFileDecode(const BMP_FILE_LAYOUT *pLayout, BMP_ROW_FN pfnRow, void *pUser);

#endif  // PELLUNA_PLATFORM_BMP_FILE_H
