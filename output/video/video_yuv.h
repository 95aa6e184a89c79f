// SPDX-License-Identifier: MIT
// Frames for the video encoders: 24-bit BGR rows into Y'CbCr 4:2:0 with the
// BT.709 coefficients in limited range (Y' 16..235, Cb and Cr 16..240),
// each sample rounded once from its exact value.
#ifndef PELLUNA_OUTPUT_VIDEO_YUV_H
#define PELLUNA_OUTPUT_VIDEO_YUV_H

#include <cstdint>
#include <vector>

// One picture in three planes. The planes cover the coded size, the exact
// size rounded up to what the encoder wants; the rows and columns beyond
// the exact size repeat the last ones.
struct YuvFrame {
    int nWidth = 0;  // the picture's exact size
    int nHeight = 0;
    int nCodedWidth = 0;  // the luma plane's size, even, a multiple of nAlign
    int nCodedHeight = 0;
    std::vector<uint8_t> y;   // nCodedWidth bytes per row
    std::vector<uint8_t> cb;  // nCodedWidth / 2 bytes per row, nCodedHeight / 2 rows
    std::vector<uint8_t> cr;
};

// Converts a w x h picture of BGR rows (nStride bytes apart, top-down) into
// *pFrame, padded to multiples of nAlign (a power of two, at least 2). A
// chroma sample is the mean of the 2 x 2 luma positions it covers.
void YuvFromBgr(const uint8_t *pBgr, int nStride, int w, int h, int nAlign, YuvFrame *pFrame);

// The three samples of one colour, as YuvFromBgr gives them for a picture of
// that colour.
void YuvOfColour(int r, int g, int b, uint8_t *pY, uint8_t *pCb, uint8_t *pCr);

#endif  // PELLUNA_OUTPUT_VIDEO_YUV_H
