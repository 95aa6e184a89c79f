// SPDX-License-Identifier: MIT
// Row conversions between the screen format and DIB rows, the choice of
// the 24-bit converter, and the changed-span copy.
#include "pixel_rows.h"

#include <string.h>

#include "cpu.h"
#include "pixel_rows_paths.h"

namespace {

ROW_FROM_DIB24 Fastest24(void) {
    ROW_FROM_DIB24 path;
    PixelRows24Paths(&path, 1);
    return path;
}

// Pixels compared at a time while looking for the ends of the changed span.
const int kBlock = 32;

// True when the n pixels differ anywhere. No early exit, so that the
// compiler turns it into vector code.
bool Differs(const uint32_t *a, const uint32_t *b, int n) {
    uint32_t uAny = 0;
    for (int i = 0; i < n; ++i) uAny |= a[i] ^ b[i];
    return uAny != 0;
}

}  // namespace

size_t DibStride(int cx, int nBits) { return (((size_t)cx * (size_t)nBits + 31) / 32) * 4; }

BYTE WidenChannel(uint32_t v, int nWidth) {
    if (nWidth < 1 || nWidth > 8) return 0;
    v &= (1u << nWidth) - 1;
    uint32_t nWide = 0;
    int nHave = 0;
    for (; nHave < 8; nHave += nWidth) nWide = (nWide << nWidth) | v;
    return (BYTE)(nWide >> (nHave - 8));
}

namespace {

// 5-5-5 words, each channel widened to 8 bits.
BYTE Widen5(uint32_t v) { return WidenChannel(v, 5); }

void RowToDib16(const uint32_t *pSrc, BYTE *pDst, int cx) {
    for (int x = 0; x < cx; ++x, pDst += 2) {
        uint32_t p = pSrc[x];
        uint32_t w = ((p >> 19) & 0x1F) << 10 | ((p >> 11) & 0x1F) << 5 | ((p >> 3) & 0x1F);
        pDst[0] = (BYTE)w;
        pDst[1] = (BYTE)(w >> 8);
    }
}

void RowFromDib16(const BYTE *pSrc, uint32_t *pDst, int cx) {
    for (int x = 0; x < cx; ++x, pSrc += 2) {
        uint32_t w = (uint32_t)pSrc[0] | ((uint32_t)pSrc[1] << 8);
        pDst[x] = (uint32_t)Widen5(w & 0x1F) | ((uint32_t)Widen5((w >> 5) & 0x1F) << 8) |
                  ((uint32_t)Widen5((w >> 10) & 0x1F) << 16);
    }
}

}  // namespace

void RowToDib(const uint32_t *pSrc, BYTE *pDst, int cx, int nBits) {
    if (nBits == 16) {
        RowToDib16(pSrc, pDst, cx);
        return;
    }
    size_t step = nBits == 32 ? 4 : 3;
    for (int x = 0; x < cx; ++x, pDst += step) {
        uint32_t p = pSrc[x];
        pDst[0] = (BYTE)(p & 0xFF);
        pDst[1] = (BYTE)((p >> 8) & 0xFF);
        pDst[2] = (BYTE)((p >> 16) & 0xFF);
        if (step == 4) pDst[3] = (BYTE)(p >> 24);
    }
}

void RowFromDib24Plain(const BYTE *pSrc, uint32_t *pDst, int cx) {
    int x = 0;
    // Whole little-endian words while a fourth byte is still inside the row;
    // the unused byte is masked off.
    for (; x + 1 < cx; ++x, pSrc += 3) {
        uint32_t p;
        memcpy(&p, pSrc, 4);
        pDst[x] = p & 0x00FFFFFFu;
    }
    for (; x < cx; ++x, pSrc += 3) {
        pDst[x] = (uint32_t)pSrc[0] | ((uint32_t)pSrc[1] << 8) | ((uint32_t)pSrc[2] << 16);
    }
}

int PixelRows24Paths(ROW_FROM_DIB24 *pPaths, int cMax) {
    const uint32_t uHave = CpuFlags();
    int n = 0;
    for (const PIXEL_ROWS_PATH *p = g_aPixelRowsPaths; p->pszName && n < cMax; ++p) {
        if ((p->uNeeds & uHave) == p->uNeeds) pPaths[n++] = p->pfnFromDib24;
    }
    if (n < cMax) pPaths[n++] = RowFromDib24Plain;
    return n;
}

void RowFromDib(const BYTE *pSrc, uint32_t *pDst, int cx, int nBits, bool bKeepFourth) {
    if (nBits == 24) {
        static const ROW_FROM_DIB24 s_pfn = Fastest24();
        s_pfn(pSrc, pDst, cx);
        return;
    }
    if (nBits == 16) {
        RowFromDib16(pSrc, pDst, cx);
        return;
    }
    if (bKeepFourth) {
        memcpy(pDst, pSrc, (size_t)cx * sizeof(uint32_t));
        return;
    }
    for (int x = 0; x < cx; ++x, pSrc += 4) {
        uint32_t p;
        memcpy(&p, pSrc, 4);
        pDst[x] = p & 0x00FFFFFFu;
    }
}

bool CopyChangedRow(const uint32_t *pSrc, uint32_t *pDst, int cx, int *pLeft, int *pRight) {
    // An unchanged row costs one library compare; a changed one is searched
    // from both ends a block at a time, then to the exact pixel.
    if (cx <= 0 || memcmp(pSrc, pDst, (size_t)cx * sizeof(uint32_t)) == 0) return false;
    int left = 0;
    while (left + kBlock <= cx && !Differs(pSrc + left, pDst + left, kBlock)) left += kBlock;
    while (pSrc[left] == pDst[left]) ++left;
    int right = cx;
    while (right - kBlock > left && !Differs(pSrc + right - kBlock, pDst + right - kBlock, kBlock))
        right -= kBlock;
    while (pSrc[right - 1] == pDst[right - 1]) --right;
    memcpy(pDst + left, pSrc + left, (size_t)(right - left) * sizeof(uint32_t));
    *pLeft = left;
    *pRight = right;
    return true;
}
