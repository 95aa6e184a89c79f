// SPDX-License-Identifier: MIT
// What every picture decoder target checks: a decoded picture is whole and
// within the caps; a refusal says why.
#ifndef PELLUNA_FUZZ_FUZZ_PICTURE_H
#define PELLUNA_FUZZ_FUZZ_PICTURE_H

#include <stdlib.h>

#include "picture_decode.h"

typedef bool (*FUZZ_DECODE_FN)(const uint8_t *, size_t, Picture *, std::string *);

inline int FuzzDecoder(FUZZ_DECODE_FN pfnDecode, const uint8_t *pData, size_t cbData) {
    Picture picture;
    std::string sWhy;
    if (!pfnDecode(pData, cbData, &picture, &sWhy)) {
        if (sWhy.empty()) abort();
        return 0;
    }
    bool bWhole = picture.nWidth >= 3 && picture.nHeight >= 3 &&
                  picture.nWidth <= kPictureMaxSide && picture.nHeight <= kPictureMaxSide &&
                  (int64_t)picture.nWidth * picture.nHeight <= kPictureMaxPixels &&
                  picture.bgr.size() == (size_t)picture.nStride * (size_t)picture.nHeight;
    if (!bWhole) abort();
    // Every byte is read, so uninitialised pixels show under the sanitizers.
    unsigned nSum = 0;
    for (uint8_t b : picture.bgr) nSum += b;
    volatile unsigned nSink = nSum;
    (void)nSink;
    return 0;
}

#endif  // PELLUNA_FUZZ_FUZZ_PICTURE_H
