// Reading the headers of a BMP file image.
#include "bmp_file.h"

#include <stdint.h>

#include "gdi.h"
#include "pixel_rows.h"

namespace {

// Checks a BMP image held in memory and, if it passes, fills a layout for walking its pixel rows
// from the top down. BmpFileParse tests the fields in order and returns a message at the first
// failure, NULL on success. The layout is written only after the last check, and its row pointer
// aims into the caller's buffer, so it is good only while that buffer lives.
const size_t kFileHeaderSize = 14;

uint32_t ReadU32(const BYTE *p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
uint16_t ReadU16(const BYTE *p) { return (uint16_t)(p[0] | (p[1] << 8)); }
int32_t ReadI32(const BYTE *p) { return (int32_t)ReadU32(p); }

bool KnownInfoHeaderSize(uint32_t cb) { return cb == 40 || cb == 108 || cb == 124; }

// The lower bound also shuts out INT32_MIN, so BmpFileParse can negate a top-down height without
// overflow.
bool GoodSide(int32_t n) { return n != 0 && n >= -PLATFORM_MAX_SIDE && n <= PLATFORM_MAX_SIDE; }

}  // namespace

const char *BmpFileParse(const BYTE *pData, size_t cbData, BMP_FILE_LAYOUT *pLayout) {
    if (pData == NULL || cbData < 2 || pData[0] != 'B' || pData[1] != 'M') {
        return "not a BMP file";
    }
    if (cbData < kFileHeaderSize + 40) return "the BMP headers are truncated";
    uint32_t offBits = ReadU32(pData + 10);
    const BYTE *pInfo = pData + kFileHeaderSize;
    uint32_t cbInfo = ReadU32(pInfo);
    if (!KnownInfoHeaderSize(cbInfo)) return "unknown BMP header (not 40, 108 or 124 bytes)";
    // Subtracting from cbData cannot wrap, since at least 54 bytes are known to be there.
    if (cbInfo > cbData - kFileHeaderSize) return "the BMP headers are truncated";
    int32_t cx = ReadI32(pInfo + 4), cyRaw = ReadI32(pInfo + 8);
    uint16_t planes = ReadU16(pInfo + 12), bits = ReadU16(pInfo + 14);
    uint32_t compression = ReadU32(pInfo + 16);
    if (planes != 1 || (bits != 24 && bits != 32) || compression != BI_RGB) {
        return "only uncompressed 24- and 32-bit BMP is read";
    }
    if (cx <= 0 || !GoodSide(cx) || !GoodSide(cyRaw)) return "bad BMP size (sides 1 to 32767)";
    if (offBits < kFileHeaderSize + cbInfo || offBits > cbData) {
        return "the BMP pixel offset lies outside the file";
    }
    int cy = cyRaw < 0 ? -cyRaw : cyRaw;
    size_t cbStride = DibStride(cx, bits);
    if ((uint64_t)cbStride * (uint64_t)cy > (uint64_t)(cbData - offBits)) {
        return "the BMP pixel rows are truncated";
    }
    const BYTE *pRows = pData + offBits;
    pLayout->cx = cx;
    pLayout->cy = cy;
    pLayout->nBits = bits;
    if (cyRaw < 0) {
        pLayout->pTopRow = pRows;
        pLayout->nStep = (ptrdiff_t)cbStride;
    } else {
        // With a positive height the file's last row is the top one: 5 rows of 12 bytes put it 48
        // bytes in, and each step goes back 12.
        pLayout->pTopRow = pRows + cbStride * (size_t)(cy - 1);
        pLayout->nStep = -(ptrdiff_t)cbStride;
    }
    return NULL;
}
