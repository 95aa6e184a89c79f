// Reading a stand-in picture for the embedded one.
#ifndef PELLUNA_TOOLS_PICTURE_LOAD_H
#define PELLUNA_TOOLS_PICTURE_LOAD_H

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

// Largest side accepted, in pixels.
const int kPictureMaxSide = 16384;

// Decodes a PNG, JPEG, BMP or binary PPM file (anything stb_image reads) into
// 24-bit colour, dropping alpha. Returns false with a reason that names the
// file: unreadable, undecodable, smaller than 3 x 3 or too large.
bool LoadPicture(const std::string &sPath, Picture *pPicture, std::string *pError);

#endif  // PELLUNA_TOOLS_PICTURE_LOAD_H
