// The layout of a BMP file image, as the stand-in's LoadBitmapA reads it.
#ifndef PELLUNA_PLATFORM_BMP_FILE_H
#define PELLUNA_PLATFORM_BMP_FILE_H

#include <stddef.h>

#include "win32.h"

// Where the pixel rows of a BMP file image are: cx x cy pixels of nBits (24
// or 32) BI_RGB rows, pTopRow the top one, each next row nStep bytes further
// (negative for the usual bottom-up files). Every row lies inside the data.
struct BMP_FILE_LAYOUT {
    int cx;
    int cy;
    int nBits;
    const BYTE *pTopRow;
    ptrdiff_t nStep;
};

// NULL when pData is a BMP file image that the stand-in reads (a
// BITMAPFILEHEADER, a BITMAPINFOHEADER or its V4/V5 forms, 24- or 32-bit
// BI_RGB rows either way up, sides up to 32767), with pLayout filled in;
// otherwise the reason it is not, as a fixed text.
const char *BmpFileParse(const BYTE *pData, size_t cbData, BMP_FILE_LAYOUT *pLayout);

#endif  // PELLUNA_PLATFORM_BMP_FILE_H
