// SPDX-License-Identifier: MIT
// Reading a stand-in picture for the embedded one: PNG, JPEG, GIF or WebP
// (the first frame), BMP or binary PPM/PGM, each through its own decoder,
// every declared size checked against the caps below before anything of
// that size is allocated.
#ifndef PELLUNA_IMAGEIO_PICTURE_LOAD_H
#define PELLUNA_IMAGEIO_PICTURE_LOAD_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A picture as the headless back end takes it: 24-bit BGR rows, top-down.
struct Picture {
    int nWidth = 0;
    int nHeight = 0;
    int nStride = 0;           // bytes per row, a multiple of 4
    std::vector<uint8_t> bgr;  // nStride * nHeight bytes
};

// Caps on what a picture may declare: pixels on a side, pixels in all, the
// file's size, and the memory a decoder may use beside the picture itself.
const int kPictureMaxSide = 16384;
const int64_t kPictureMaxPixels = int64_t(1) << 25;
const int64_t kPictureMaxFileBytes = int64_t(256) << 20;
const int64_t kPictureMaxDecodeBytes = int64_t(512) << 20;

// Reads and decodes the file. False with a reason that names the file:
// unreadable, empty, not the format its ending names, a format not read,
// undecodable or truncated, smaller than 3 x 3, or over a cap (the cap is
// in the reason).
bool LoadPicture(const std::string &sPath, Picture *pPicture, std::string *pError);

// Decodes a whole file image; the same reasons, naming sName, whose
// ending is taken as the file's.
bool DecodePicture(const uint8_t *pData, size_t cbData, const std::string &sName, Picture *pPicture,
                   std::string *pError);

#endif  // PELLUNA_IMAGEIO_PICTURE_LOAD_H
