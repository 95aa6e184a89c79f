// Bitmaps from pixel rows and BMP file images.
#include "bitmap_load.h"

#include "gdi.h"
#include "pixel_rows.h"

namespace {

const size_t kFileHeaderSize = 14;

uint32_t ReadU32(const BYTE *p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
uint16_t ReadU16(const BYTE *p) { return (uint16_t)(p[0] | (p[1] << 8)); }
int32_t ReadI32(const BYTE *p) { return (int32_t)ReadU32(p); }

bool KnownInfoHeaderSize(uint32_t cb) { return cb == 40 || cb == 108 || cb == 124; }

}  // namespace

HBITMAP BitmapFromRows(int cx, int cy, const BYTE *pTopRow, ptrdiff_t nStep, int nBits) {
    HBITMAP hbm = NewBitmap(cx, cy);
    if (hbm == NULL) return NULL;
    BITMAP_REC *pbm = FindBitmap(hbm);
    for (int y = 0; y < cy; ++y) {
        RowFromDib(pTopRow + nStep * y, pbm->pPixels + (size_t)y * (size_t)cx, cx, nBits);
    }
    return hbm;
}

HBITMAP BitmapFromBmpFile(const BYTE *pData, size_t cbData) {
    if (pData == NULL || cbData < kFileHeaderSize + 40) return NULL;
    if (pData[0] != 'B' || pData[1] != 'M') return NULL;
    uint32_t offBits = ReadU32(pData + 10);
    const BYTE *pInfo = pData + kFileHeaderSize;
    uint32_t cbInfo = ReadU32(pInfo);
    if (!KnownInfoHeaderSize(cbInfo) || cbInfo > cbData - kFileHeaderSize) return NULL;
    int32_t cx = ReadI32(pInfo + 4), cyRaw = ReadI32(pInfo + 8);
    uint16_t planes = ReadU16(pInfo + 12), bits = ReadU16(pInfo + 14);
    uint32_t compression = ReadU32(pInfo + 16);
    if (planes != 1 || (bits != 24 && bits != 32) || compression != BI_RGB) return NULL;
    if (cx <= 0 || cx > PLATFORM_MAX_SIDE || cyRaw == 0 || cyRaw < -PLATFORM_MAX_SIDE ||
        cyRaw > PLATFORM_MAX_SIDE) {
        return NULL;
    }
    int cy = cyRaw < 0 ? -cyRaw : cyRaw;
    size_t cbStride = DibStride(cx, bits);
    if (offBits < kFileHeaderSize + cbInfo || offBits > cbData) return NULL;
    if ((uint64_t)cbStride * (uint64_t)cy > (uint64_t)(cbData - offBits)) return NULL;
    const BYTE *pRows = pData + offBits;
    if (cyRaw < 0) return BitmapFromRows(cx, cy, pRows, (ptrdiff_t)cbStride, bits);
    return BitmapFromRows(cx, cy, pRows + cbStride * (size_t)(cy - 1), -(ptrdiff_t)cbStride, bits);
}
