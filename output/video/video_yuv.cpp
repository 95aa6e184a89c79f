// SPDX-License-Identifier: MIT
// BT.709: Y' = 0.2126 R' + 0.7152 G' + 0.0722 B', Cb = (B' - Y') / 1.8556,
// Cr = (R' - Y') / 1.5748, scaled by 219 (Y') and 224 (Cb, Cr) out of 255.
// The coefficients are exact in ten-thousandths, so every sample is an
// exact fraction, rounded once, halves upwards.
#include "video_yuv.h"

#include <algorithm>

namespace {

// The fractions reduced so every sum fits 32 bits (and divides by a
// constant, which compiles to a multiplication):
// Y' = 16 + 73 (2126 R + 7152 G + 722 B) / 850000, as 219 / (255 * 10000);
// over the sum of n pixels (n = 1 or 4), as 224 / (255 * 18556 n) and
// 224 / (255 * 15748 n):
// Cb = 128 + (56 / n) (9278 B - 2126 R - 7152 G) / 1182945,
// Cr = 128 + (56 / n) (7874 R - 7152 G - 722 B) / 1003935.
const int32_t kLumaDen = 850000;
const int32_t kCbDen = 1182945;
const int32_t kCrDen = 1003935;

// offset + num / den, rounded to the nearest integer; the result is
// 16..240, so the sum is never negative.
template <int32_t nDen>
uint8_t Round(int32_t nOffset, int32_t nNum) {
    return (uint8_t)((nOffset * nDen + nNum + nDen / 2) / nDen);
}

uint8_t Luma(int r, int g, int b) {
    return Round<kLumaDen>(16, 73 * (2126 * r + 7152 * g + 722 * b));
}

// From the sums of n pixels' components.
uint8_t Cb(int32_t r, int32_t g, int32_t b, int n) {
    return Round<kCbDen>(128, 56 / n * (9278 * b - 2126 * r - 7152 * g));
}
uint8_t Cr(int32_t r, int32_t g, int32_t b, int n) {
    return Round<kCrDen>(128, 56 / n * (7874 * r - 7152 * g - 722 * b));
}

int RoundUp(int n, int nAlign) { return (n + nAlign - 1) & ~(nAlign - 1); }

void LumaRow(const uint8_t *pBgr, int w, uint8_t *pY, int nCodedWidth) {
    for (int x = 0; x < w; ++x, pBgr += 3) pY[x] = Luma(pBgr[2], pBgr[1], pBgr[0]);
    std::fill(pY + w, pY + nCodedWidth, pY[w - 1]);
}

// One chroma row from two picture rows (the same row twice at the bottom).
void ChromaRow(const uint8_t *pRow0, const uint8_t *pRow1, int w, uint8_t *pCb, uint8_t *pCr,
               int nChromaWidth) {
    int nLast = 0;
    for (int cx = 0; 2 * cx < w; ++cx) {
        int x0 = 2 * cx, x1 = std::min(2 * cx + 1, w - 1);
        const uint8_t *p[4] = {pRow0 + 3 * x0, pRow0 + 3 * x1, pRow1 + 3 * x0, pRow1 + 3 * x1};
        int32_t r = 0, g = 0, b = 0;
        for (const uint8_t *q : p) {
            b += q[0];
            g += q[1];
            r += q[2];
        }
        pCb[cx] = Cb(r, g, b, 4);
        pCr[cx] = Cr(r, g, b, 4);
        nLast = cx;
    }
    std::fill(pCb + nLast + 1, pCb + nChromaWidth, pCb[nLast]);
    std::fill(pCr + nLast + 1, pCr + nChromaWidth, pCr[nLast]);
}

}  // namespace

void YuvFromBgr(const uint8_t *pBgr, int nStride, int w, int h, int nAlign, YuvFrame *pFrame) {
    pFrame->nWidth = w;
    pFrame->nHeight = h;
    int cw = RoundUp(w, nAlign), ch = RoundUp(h, nAlign);
    pFrame->nCodedWidth = cw;
    pFrame->nCodedHeight = ch;
    pFrame->y.resize((size_t)cw * (size_t)ch);
    pFrame->cb.resize((size_t)(cw / 2) * (size_t)(ch / 2));
    pFrame->cr.resize(pFrame->cb.size());
    for (int y = 0; y < ch; ++y) {
        const uint8_t *pRow = pBgr + (size_t)std::min(y, h - 1) * (size_t)nStride;
        LumaRow(pRow, w, &pFrame->y[(size_t)y * (size_t)cw], cw);
    }
    for (int cy = 0; cy < ch / 2; ++cy) {
        int y0 = std::min(2 * cy, h - 1), y1 = std::min(2 * cy + 1, h - 1);
        size_t nAt = (size_t)cy * (size_t)(cw / 2);
        ChromaRow(pBgr + (size_t)y0 * (size_t)nStride, pBgr + (size_t)y1 * (size_t)nStride, w,
                  &pFrame->cb[nAt], &pFrame->cr[nAt], cw / 2);
    }
}

void YuvOfColour(int r, int g, int b, uint8_t *pY, uint8_t *pCb, uint8_t *pCr) {
    *pY = Luma(r, g, b);
    *pCb = Cb(r, g, b, 1);
    *pCr = Cr(r, g, b, 1);
}
