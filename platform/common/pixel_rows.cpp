// Row conversions between the screen format and DIB rows.
#include "pixel_rows.h"

#include <string.h>

size_t DibStride(int cx, int nBits) { return (((size_t)cx * (size_t)nBits + 31) / 32) * 4; }

void RowToDib(const uint32_t *pSrc, BYTE *pDst, int cx, int nBits) {
    size_t step = nBits == 32 ? 4 : 3;
    for (int x = 0; x < cx; ++x, pDst += step) {
        uint32_t p = pSrc[x];
        pDst[0] = (BYTE)(p & 0xFF);
        pDst[1] = (BYTE)((p >> 8) & 0xFF);
        pDst[2] = (BYTE)((p >> 16) & 0xFF);
        if (step == 4) pDst[3] = 0;
    }
}

void RowFromDib(const BYTE *pSrc, uint32_t *pDst, int cx, int nBits) {
    size_t step = nBits == 32 ? 4 : 3;
    int x = 0;
    // Whole little-endian words while a fourth byte is still inside the row;
    // the unused byte is masked off.
    for (; x + 1 < cx; ++x, pSrc += step) {
        uint32_t p;
        memcpy(&p, pSrc, 4);
        pDst[x] = p & 0x00FFFFFFu;
    }
    for (; x < cx; ++x, pSrc += step) {
        pDst[x] = (uint32_t)pSrc[0] | ((uint32_t)pSrc[1] << 8) | ((uint32_t)pSrc[2] << 16);
    }
}
