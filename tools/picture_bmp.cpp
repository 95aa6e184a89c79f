// BMP through the stand-in's own reader of BMP file images.
#include "bmp_file.h"
#include "picture_decode.h"

// Turns a BMP file image into the top-down 24-bit rows of a Picture. PictureSetSize has to come
// before the allocation: it refuses bad sizes, sets the stride and empties the buffer that is then
// filled.
bool DecodeBmp(const uint8_t *pData, size_t cbData, Picture *pPicture, std::string *pWhy) {
    BMP_FILE_LAYOUT layout;
    const char *pszWhy = BmpFileParse(pData, cbData, &layout);
    if (pszWhy != nullptr) return *pWhy = pszWhy, false;
    if (!PictureSetSize(layout.cx, layout.cy, pPicture, pWhy)) return false;
    pPicture->bgr.assign((size_t)pPicture->nStride * (size_t)layout.cy, 0);
    size_t cbPixel = (size_t)layout.nBits / 8;
    for (int y = 0; y < layout.cy; ++y) {
        const uint8_t *pIn = layout.pTopRow + layout.nStep * y;
        uint8_t *pOut = PictureRow(pPicture, y);
        for (int x = 0; x < layout.cx; ++x) {
            // Only the first three bytes of a pixel are copied; with 32 bits cbPixel is 4 and the
            // fourth is dropped.
            for (int k = 0; k < 3; ++k) pOut[3 * x + k] = pIn[cbPixel * (size_t)x + (size_t)k];
        }
    }
    return true;
}
