// SPDX-License-Identifier: MIT
// Bitmaps from pixel rows and BMP file images.
#include "bitmap_load.h"

#include <string.h>

#include "pelluna/bmp_file.h"
#include "gdi.h"
#include "pixel_rows.h"

// Builds bitmaps either from rows in memory or from a whole BMP file, and returns NULL on failure.
// Rows are stored top-down, cx pixels each without padding; nStep may be negative to walk a
// bottom-up source from its top row.
HBITMAP BitmapFromRows(int cx, int cy, const BYTE *pTopRow, ptrdiff_t nStep, int nBits) {
    HBITMAP hbm = NewBitmap(cx, cy);
    if (hbm == NULL) return NULL;
    BITMAP_REC *pbm = FindBitmap(hbm);
    for (int y = 0; y < cy; ++y) {
        RowFromDib(pTopRow + nStep * y, pbm->pPixels + (size_t)y * (size_t)cx, cx, nBits);
    }
    return hbm;
}

namespace {

void PutBitmapRow(void *pUser, int y, const uint32_t *pRow) {
    BITMAP_REC *pbm = static_cast<BITMAP_REC *>(pUser);
    // Placed by y, as a bottom-up file delivers its last row first.
    memcpy(pbm->pPixels + (size_t)y * (size_t)pbm->cx, pRow, (size_t)pbm->cx * sizeof *pRow);
}

}  // namespace

HBITMAP BitmapFromBmpFile(const BYTE *pData, size_t cbData) {
    BMP_FILE_LAYOUT layout;
    if (BmpFileParse(pData, cbData, &layout) != NULL) return NULL;
    HBITMAP hbm = NewBitmap(layout.cx, layout.cy);
    if (hbm == NULL) return NULL;
    // Run-length data can prove damaged after some rows are already stored, so the partly filled
    // bitmap is deleted.
    if (BmpFileDecode(&layout, PutBitmapRow, FindBitmap(hbm)) != NULL) {
        DeleteObject(hbm);
        return NULL;
    }
    return hbm;
}
