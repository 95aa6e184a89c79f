// SPDX-License-Identifier: MIT
// BMP file images: BITMAPFILEHEADER, then a BITMAPCOREHEADER (OS/2) or a
// BITMAPINFOHEADER or one of its longer forms (52 and 56 bytes, V4, V5),
// then the palette or the colour masks, then the pixels.
#include "pelluna/bmp_file.h"

#include <string.h>

#include <vector>

#include "pixel_rows.h"

namespace {

const size_t kFileHeaderSize = 14;
const uint32_t kCoreHeaderSize = 12;

// biCompression values.
const uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitFields = 3, kBiAlphaBitFields = 6;

const char kRleDamaged[] = "the BMP run-length data is damaged";
const char kRleEnds[] = "the BMP run-length data ends early";

uint32_t ReadU32(const BYTE *p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
uint16_t ReadU16(const BYTE *p) { return (uint16_t)(p[0] | (p[1] << 8)); }
int32_t ReadI32(const BYTE *p) { return (int32_t)ReadU32(p); }

bool KnownInfoHeaderSize(uint32_t cb) {
    return cb == kCoreHeaderSize || cb == 40 || cb == 52 || cb == 56 || cb == 108 || cb == 124;
}

bool GoodSide(int32_t n) { return n != 0 && n >= -PLATFORM_MAX_SIDE && n <= PLATFORM_MAX_SIDE; }

// The fields every header form has, read from the form the file has.
struct InfoHeader {
    uint32_t cb;
    int32_t cx, cy;
    uint16_t nPlanes, nBits;
    uint32_t dwCompression, nClrUsed;
};

InfoHeader ReadInfoHeader(const BYTE *p, uint32_t cb) {
    InfoHeader h = {cb, 0, 0, 0, 0, kBiRgb, 0};
    if (cb == kCoreHeaderSize) {
        h.cx = ReadU16(p + 4);
        h.cy = ReadU16(p + 6);
        h.nPlanes = ReadU16(p + 8);
        h.nBits = ReadU16(p + 10);
        return h;
    }
    h.cx = ReadI32(p + 4);
    h.cy = ReadI32(p + 8);
    h.nPlanes = ReadU16(p + 12);
    h.nBits = ReadU16(p + 14);
    h.dwCompression = ReadU32(p + 16);
    h.nClrUsed = ReadU32(p + 32);
    return h;
}

// The pixel kinds read, as header form, compression and bits per pixel.
bool KnownKind(const InfoHeader &h) {
    bool bCore = h.cb == kCoreHeaderSize;
    switch (h.dwCompression) {
    case kBiRgb:
        return h.nBits == 1 || h.nBits == 4 || h.nBits == 8 || h.nBits == 24 ||
               (!bCore && (h.nBits == 16 || h.nBits == 32));
    case kBiRle8: return !bCore && h.nBits == 8;
    case kBiRle4: return !bCore && h.nBits == 4;
    case kBiBitFields:
    case kBiAlphaBitFields: return !bCore && (h.nBits == 16 || h.nBits == 32);
    default: return false;
    }
}

bool IsBitFields(uint32_t dwCompression) {
    return dwCompression == kBiBitFields || dwCompression == kBiAlphaBitFields;
}

// One contiguous run of bits (or none), inside a pixel of nBits.
bool GoodMask(uint32_t dwMask, int nBits) {
    if (dwMask == 0) return true;
    if (nBits == 16 && (dwMask >> 16) != 0) return false;
    while ((dwMask & 1) == 0) dwMask >>= 1;
    return (dwMask & (dwMask + 1)) == 0;
}

// The colour masks: the file's for bit fields, which follow a 40-byte header
// and sit inside the longer ones at the same place; else the fixed 5-5-5 or
// 8-8-8 layout. Where the header ends with them.
const char *ReadMasks(const BYTE *pData, size_t cbData, const InfoHeader &h,
                      BMP_FILE_LAYOUT *pLayout, size_t *pcbHeaders) {
    *pcbHeaders = kFileHeaderSize + h.cb;
    memset(pLayout->adwMask, 0, sizeof pLayout->adwMask);
    if (h.nBits == 16 && !IsBitFields(h.dwCompression)) {
        const uint32_t adw555[3] = {0x7C00, 0x03E0, 0x001F};
        memcpy(pLayout->adwMask, adw555, sizeof adw555);
    } else if (h.nBits == 32 && !IsBitFields(h.dwCompression)) {
        const uint32_t adw888[3] = {0xFF0000, 0x00FF00, 0x0000FF};
        memcpy(pLayout->adwMask, adw888, sizeof adw888);
    }
    if (!IsBitFields(h.dwCompression)) return NULL;
    if (h.cb == 40) *pcbHeaders += h.dwCompression == kBiAlphaBitFields ? 16 : 12;
    if (*pcbHeaders > cbData) return "the BMP headers are truncated";
    for (int i = 0; i < 3; ++i) {
        pLayout->adwMask[i] = ReadU32(pData + kFileHeaderSize + 40 + 4 * i);
        if (!GoodMask(pLayout->adwMask[i], h.nBits)) return "bad BMP bit fields";
    }
    return NULL;
}

// The palette after the headers: as many entries as the header says (all
// 1 << bits for none), but never more than lie before the pixels or in
// the data.
const char *ReadPalette(const BYTE *pData, size_t cbData, const InfoHeader &h, size_t cbHeaders,
                        uint32_t offBits, BMP_FILE_LAYOUT *pLayout) {
    pLayout->cbEntry = h.cb == kCoreHeaderSize ? 3 : 4;
    pLayout->pPalette = pData + cbHeaders;
    pLayout->nColours = 0;
    if (h.nBits > 8) return NULL;
    size_t nColours = (size_t)1 << h.nBits;
    if (h.nClrUsed != 0 && h.nClrUsed < nColours) nColours = h.nClrUsed;
    if (offBits >= cbHeaders && (offBits - cbHeaders) / pLayout->cbEntry < nColours) {
        nColours = (offBits - cbHeaders) / pLayout->cbEntry;
    }
    if (nColours * (size_t)pLayout->cbEntry > cbData - cbHeaders)
        return "the BMP palette is truncated";
    pLayout->nColours = (int)nColours;
    return NULL;
}

}  // namespace

const char *BmpFileParse(const BYTE *pData, size_t cbData, BMP_FILE_LAYOUT *pLayout) {
    if (pData == NULL || cbData < 2 || pData[0] != 'B' || pData[1] != 'M') {
        return "not a BMP file";
    }
    if (cbData < kFileHeaderSize + kCoreHeaderSize) return "the BMP headers are truncated";
    uint32_t offBits = ReadU32(pData + 10);
    uint32_t cbInfo = ReadU32(pData + kFileHeaderSize);
    if (!KnownInfoHeaderSize(cbInfo)) {
        return "unknown BMP header (not 12, 40, 52, 56, 108 or 124 bytes)";
    }
    if (cbInfo > cbData - kFileHeaderSize) return "the BMP headers are truncated";
    InfoHeader h = ReadInfoHeader(pData + kFileHeaderSize, cbInfo);
    if (h.nPlanes != 1 || !KnownKind(h)) return "unknown BMP pixel format";
    if (h.cx <= 0 || !GoodSide(h.cx) || !GoodSide(h.cy)) return "bad BMP size (sides 1 to 32767)";
    bool bRle = h.dwCompression == kBiRle8 || h.dwCompression == kBiRle4;
    if (bRle && h.cy < 0) return "a run-length BMP is stored bottom-up, never top-down";
    size_t cbHeaders;
    const char *pszWhy = ReadMasks(pData, cbData, h, pLayout, &cbHeaders);
    if (pszWhy == NULL) pszWhy = ReadPalette(pData, cbData, h, cbHeaders, offBits, pLayout);
    if (pszWhy != NULL) return pszWhy;
    if (offBits < cbHeaders || offBits > cbData)
        return "the BMP pixel offset lies outside the file";
    pLayout->cx = h.cx;
    pLayout->cy = h.cy < 0 ? -h.cy : h.cy;
    pLayout->nBits = h.nBits;
    pLayout->nRunLength = bRle ? h.nBits : 0;
    pLayout->bTopDown = h.cy < 0;
    pLayout->pBits = pData + offBits;
    pLayout->cbBits = cbData - offBits;
    uint64_t cbRows = (uint64_t)DibStride(h.cx, h.nBits) * (uint64_t)pLayout->cy;
    if (!bRle && cbRows > pLayout->cbBits) return "the BMP pixel rows are truncated";
    return NULL;
}

namespace {

// A colour mask as a shift and a width, to scale its value to 8 bits:
// the top 8 bits of a wider one, a narrower one's bits repeated.
struct Channel {
    int nShift;
    int nWidth;
};

Channel ChannelOf(uint32_t dwMask) {
    Channel c = {0, 0};
    if (dwMask == 0) return c;
    while (((dwMask >> c.nShift) & 1) == 0) ++c.nShift;
    while (c.nWidth < 32 - c.nShift && ((dwMask >> (c.nShift + c.nWidth)) & 1) != 0) ++c.nWidth;
    return c;
}

uint32_t Scale(uint32_t dwPixel, Channel c) {
    if (c.nWidth == 0) return 0;
    uint32_t v = (uint32_t)((uint64_t)dwPixel >> c.nShift) & (uint32_t)((1ull << c.nWidth) - 1);
    if (c.nWidth >= 8) return v >> (c.nWidth - 8);
    return WidenChannel(v, c.nWidth);
}

// What decoding shares: the image, the row being filled, where rows go.
struct Decoder {
    const BMP_FILE_LAYOUT *pLayout;
    BMP_ROW_FN pfnRow;
    void *pUser;
    Channel aChannel[3];
    std::vector<uint32_t> row;
    int nFileRow;  // rows given so far, in the order stored
    int x;         // next pixel of a run-length row
};

uint32_t Colour(const Decoder *pDec, unsigned nIndex) {
    const BMP_FILE_LAYOUT *pLayout = pDec->pLayout;
    if (nIndex >= (unsigned)pLayout->nColours) return 0;
    const BYTE *p = pLayout->pPalette + (size_t)nIndex * (size_t)pLayout->cbEntry;
    return ((uint32_t)p[2] << 16) | ((uint32_t)p[1] << 8) | p[0];
}

uint32_t FromMasks(const Decoder *pDec, uint32_t dwPixel) {
    return (Scale(dwPixel, pDec->aChannel[0]) << 16) | (Scale(dwPixel, pDec->aChannel[1]) << 8) |
           Scale(dwPixel, pDec->aChannel[2]);
}

// Gives the row being filled to its place, and starts the next one black.
void EmitRow(Decoder *pDec) {
    const BMP_FILE_LAYOUT *pLayout = pDec->pLayout;
    int y = pLayout->bTopDown ? pDec->nFileRow : pLayout->cy - 1 - pDec->nFileRow;
    pDec->pfnRow(pDec->pUser, y, pDec->row.data());
    ++pDec->nFileRow;
    pDec->x = 0;
    pDec->row.assign(pDec->row.size(), 0);
}

bool IsStandard888(const BMP_FILE_LAYOUT *pLayout) {
    return pLayout->adwMask[0] == 0xFF0000 && pLayout->adwMask[1] == 0xFF00 &&
           pLayout->adwMask[2] == 0xFF;
}

void DecodeRow(Decoder *pDec, const BYTE *pIn) {
    const BMP_FILE_LAYOUT *pLayout = pDec->pLayout;
    uint32_t *pOut = pDec->row.data();
    const int cx = pLayout->cx, nBits = pLayout->nBits;
    if (nBits == 24 || (nBits == 32 && IsStandard888(pLayout))) {
        RowFromDib(pIn, pOut, cx, nBits);
        return;
    }
    for (int x = 0; x < cx; ++x) {
        if (nBits <= 8) {
            int nBit = x * nBits;
            unsigned nIndex = (pIn[nBit / 8] >> (8 - nBits - nBit % 8)) & ((1u << nBits) - 1);
            pOut[x] = Colour(pDec, nIndex);
        } else {
            uint32_t dw = nBits == 16 ? ReadU16(pIn + 2 * x) : ReadU32(pIn + 4 * x);
            pOut[x] = FromMasks(pDec, dw);
        }
    }
}

void DecodeRows(Decoder *pDec) {
    const BMP_FILE_LAYOUT *pLayout = pDec->pLayout;
    size_t cbStride = DibStride(pLayout->cx, pLayout->nBits);
    while (pDec->nFileRow < pLayout->cy) {
        DecodeRow(pDec, pLayout->pBits + cbStride * (size_t)pDec->nFileRow);
        EmitRow(pDec);
    }
}

// Pixel i of a run's index byte or of absolute data: RLE4 packs two
// indices a byte, the high nibble first.
unsigned RunIndex(const Decoder *pDec, const BYTE *p, int i) {
    if (pDec->pLayout->nRunLength == 8) return p[i];
    return (p[i / 2] >> ((i & 1) ? 0 : 4)) & 0xF;
}

// Puts n pixels at the row's next place: the index byte repeated (its two
// nibbles in turn for RLE4), or absolute indices from pIndices. Pixels past
// the row's end are dropped: encoders write the row padding as pixels.
void PutPixels(Decoder *pDec, int n, const BYTE *pIndices, bool bRepeat) {
    bool bOneByte = pDec->pLayout->nRunLength == 8;
    for (int i = 0; i < n && pDec->x < pDec->pLayout->cx; ++i) {
        int j = !bRepeat ? i : bOneByte ? 0 : i % 2;
        pDec->row[(size_t)pDec->x++] = Colour(pDec, RunIndex(pDec, pIndices, j));
    }
}

// The delta escape: dx pixels right (at most to the row's end) and dy rows
// on, skipped pixels black; moving past the last row is damage.
const char *Delta(Decoder *pDec, int dx, int dy) {
    const BMP_FILE_LAYOUT *pLayout = pDec->pLayout;
    int x = pDec->x + dx < pLayout->cx ? pDec->x + dx : pLayout->cx;
    if (dy > pLayout->cy - pDec->nFileRow) return kRleDamaged;
    if (dy == pLayout->cy - pDec->nFileRow && x > 0) return kRleDamaged;
    for (int i = 0; i < dy; ++i) EmitRow(pDec);
    pDec->x = x;
    return NULL;
}

// RLE8 and RLE4: pairs of a count and an index byte, or of a zero and an
// escape: end of row, end of picture, delta, or absolute indices padded to
// an even number of bytes.
const char *DecodeRunLength(Decoder *pDec) {
    const BMP_FILE_LAYOUT *pLayout = pDec->pLayout;
    const BYTE *p = pLayout->pBits, *pEnd = pLayout->pBits + pLayout->cbBits;
    while (pDec->nFileRow < pLayout->cy) {
        if (pEnd - p < 2) return kRleEnds;
        int n = p[0], nEscape = p[1];
        p += 2;
        if (n > 0) {
            BYTE abRun[1] = {(BYTE)nEscape};
            PutPixels(pDec, n, abRun, true);
        } else if (nEscape == 0) {
            EmitRow(pDec);
        } else if (nEscape == 1) {
            while (pDec->nFileRow < pLayout->cy) EmitRow(pDec);
        } else if (nEscape == 2) {
            if (pEnd - p < 2) return kRleEnds;
            const char *pszWhy = Delta(pDec, p[0], p[1]);
            if (pszWhy != NULL) return pszWhy;
            p += 2;
        } else {
            size_t cb = pLayout->nRunLength == 8 ? (size_t)nEscape : (size_t)(nEscape + 1) / 2;
            if ((size_t)(pEnd - p) < cb) return kRleEnds;
            PutPixels(pDec, nEscape, p, false);
            p += cb;
            if ((cb & 1) != 0 && p < pEnd) ++p;
        }
    }
    return NULL;
}

}  // namespace

const char *BmpFileDecode(const BMP_FILE_LAYOUT *pLayout, BMP_ROW_FN pfnRow, void *pUser) {
    Decoder dec;
    dec.pLayout = pLayout;
    dec.pfnRow = pfnRow;
    dec.pUser = pUser;
    for (int i = 0; i < 3; ++i) dec.aChannel[i] = ChannelOf(pLayout->adwMask[i]);
    dec.row.assign((size_t)pLayout->cx, 0);
    dec.nFileRow = 0;
    dec.x = 0;
    if (pLayout->nRunLength != 0) return DecodeRunLength(&dec);
    DecodeRows(&dec);
    return NULL;
}
