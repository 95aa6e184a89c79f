// SPDX-License-Identifier: MIT
// BMP through the stand-in's own reader of BMP file images.
#include "pelluna/bmp_file.h"
#include "picture_decode.h"

namespace {

// Parses the layout, sizes and allocates the picture, then has the BMP reader pass rows to a
// callback that packs pixels into three bytes, dropping the top one.
void PutPictureRow(void *pUser, int y, const uint32_t *pRow) {
    Picture *pPicture = static_cast<Picture *>(pUser);
    uint8_t *pOut = PictureRow(pPicture, y);
    for (int x = 0; x < pPicture->nWidth; ++x, pOut += 3) {
        pOut[0] = (uint8_t)pRow[x];
        pOut[1] = (uint8_t)(pRow[x] >> 8);
        pOut[2] = (uint8_t)(pRow[x] >> 16);
    }
}

}  // namespace

bool DecodeBmp(const uint8_t *pData, size_t cbData, Picture *pPicture, std::string *pWhy) {
    BMP_FILE_LAYOUT layout;
    const char *pszWhy = BmpFileParse(pData, cbData, &layout);
    // PictureSetSize gives its own reason, so its failure returns here; a parse failure falls
    // through to the last check.
    if (pszWhy == nullptr && !PictureSetSize(layout.cx, layout.cy, pPicture, pWhy)) return false;
    if (pszWhy == nullptr) {
        // The callback writes into this storage, so it must exist first; width 5 gives 15 pixel
        // bytes and one zero padding byte.
        pPicture->bgr.assign((size_t)pPicture->nStride * (size_t)layout.cy, 0);
        pszWhy = BmpFileDecode(&layout, PutPictureRow, pPicture);
    }
    if (pszWhy != nullptr) return *pWhy = pszWhy, false;
    return true;
}
