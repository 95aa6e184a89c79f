// SPDX-License-Identifier: MIT
// Binary PGM (P5) and PPM (P6): a strict reader. Maxval 1..65535, samples
// above 255 in two bytes, most significant first; every sample is scaled to
// 0..255 with rounding. Samples above maxval and missing bytes are errors.
#include <string>

#include "picture_decode.h"

namespace {

// Reads the header from a cursor into the file image.
struct PnmCursor {
    const uint8_t *p;
    const uint8_t *pEnd;
};

bool IsSpace(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips white space and comments (from '#' to the end of the line); false if
// there was none before the next token.
bool SkipSpace(PnmCursor *pCur) {
    const uint8_t *pStart = pCur->p;
    while (pCur->p < pCur->pEnd) {
        if (IsSpace(*pCur->p)) {
            ++pCur->p;
        } else if (*pCur->p == '#') {
            while (pCur->p < pCur->pEnd && *pCur->p != '\n' && *pCur->p != '\r') ++pCur->p;
        } else {
            break;
        }
    }
    return pCur->p != pStart;
}

// A decimal number of at most 9 digits after white space; -1 if none.
int64_t ReadNumber(PnmCursor *pCur) {
    if (!SkipSpace(pCur)) return -1;
    int64_t n = 0;
    int nDigits = 0;
    while (pCur->p < pCur->pEnd && *pCur->p >= '0' && *pCur->p <= '9' && nDigits < 10) {
        n = n * 10 + (*pCur->p++ - '0');
        ++nDigits;
    }
    if (nDigits == 0 || nDigits > 9) return -1;
    return n;
}

// The next sample, scaled to 0..255; false if it is above maxval.
bool NextSample(const uint8_t **pp, bool bWide, unsigned nMax, uint8_t *pOut) {
    unsigned v = bWide ? (unsigned)((*pp)[0] << 8 | (*pp)[1]) : (unsigned)(*pp)[0];
    *pp += bWide ? 2 : 1;
    if (v > nMax) return false;
    *pOut = (uint8_t)((v * 255u + nMax / 2) / nMax);
    return true;
}

bool ReadPixels(const uint8_t *p, int nChannels, unsigned nMax, Picture *pPicture,
                std::string *pWhy) {
    bool bWide = nMax > 255;
    for (int y = 0; y < pPicture->nHeight; ++y) {
        uint8_t *pRow = PictureRow(pPicture, y);
        for (int x = 0; x < pPicture->nWidth; ++x) {
            uint8_t s[3];
            for (int k = 0; k < nChannels; ++k) {
                if (!NextSample(&p, bWide, nMax, &s[k])) {
                    *pWhy = "a sample is above the maxval " + std::to_string(nMax);
                    return false;
                }
            }
            if (nChannels == 1) s[1] = s[2] = s[0];
            pRow[3 * x + 0] = s[2];
            pRow[3 * x + 1] = s[1];
            pRow[3 * x + 2] = s[0];
        }
    }
    return true;
}

}  // namespace

bool DecodePnm(const uint8_t *pData, size_t cbData, Picture *pPicture, std::string *pWhy) {
    if (cbData < 2 || pData[0] != 'P' || (pData[1] != '5' && pData[1] != '6')) {
        *pWhy = "only binary PGM (P5) and PPM (P6) are read";
        return false;
    }
    int nChannels = pData[1] == '6' ? 3 : 1;
    PnmCursor cur = {pData + 2, pData + cbData};
    int64_t w = ReadNumber(&cur), h = ReadNumber(&cur), nMax = ReadNumber(&cur);
    if (w < 0 || h < 0 || nMax < 0 || cur.p == cur.pEnd || !IsSpace(*cur.p)) {
        *pWhy = "bad PPM/PGM header";
        return false;
    }
    ++cur.p;  // the single white-space byte before the samples
    if (nMax < 1 || nMax > 65535) {
        *pWhy = "maxval " + std::to_string(nMax) + " is outside 1..65535";
        return false;
    }
    if (!PictureSetSize(w, h, pPicture, pWhy)) return false;
    int64_t cbNeeded = w * h * nChannels * (nMax > 255 ? 2 : 1);
    int64_t cbHave = cur.pEnd - cur.p;
    if (cbHave < cbNeeded) {
        *pWhy = "truncated: the samples need " + std::to_string(cbNeeded) +
                " bytes, the file has " + std::to_string(cbHave);
        return false;
    }
    pPicture->bgr.assign((size_t)pPicture->nStride * (size_t)h, 0);
    return ReadPixels(cur.p, nChannels, (unsigned)nMax, pPicture, pWhy);
}
