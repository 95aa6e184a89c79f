// SPDX-License-Identifier: MIT
// The picture decoders, one per format, and what they share. Each takes a
// whole file image and gives the reason for a failure without the file's
// name, which the caller adds.
#ifndef PELLUNA_IMAGEIO_PICTURE_DECODE_H
#define PELLUNA_IMAGEIO_PICTURE_DECODE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "picture_load.h"

bool DecodePng(const uint8_t *pData, size_t cbData, Picture *pPicture, std::string *pWhy);
bool DecodeJpeg(const uint8_t *pData, size_t cbData, Picture *pPicture, std::string *pWhy);
bool DecodeGif(const uint8_t *pData, size_t cbData, Picture *pPicture, std::string *pWhy);
bool DecodeWebp(const uint8_t *pData, size_t cbData, Picture *pPicture, std::string *pWhy);
bool DecodeBmp(const uint8_t *pData, size_t cbData, Picture *pPicture, std::string *pWhy);
bool DecodePnm(const uint8_t *pData, size_t cbData, Picture *pPicture, std::string *pWhy);

// Checks a declared size against 3 x 3 and the caps and, when it passes,
// sets the picture's width, height and stride (the pixels are not
// allocated). False with the reason, which names the cap.
bool PictureSetSize(int64_t w, int64_t h, Picture *pPicture, std::string *pWhy);

// Row y of a picture whose pixels are allocated.
inline uint8_t *PictureRow(Picture *pPicture, int y) {
    return pPicture->bgr.data() + (size_t)y * (size_t)pPicture->nStride;
}

#endif  // PELLUNA_IMAGEIO_PICTURE_DECODE_H
