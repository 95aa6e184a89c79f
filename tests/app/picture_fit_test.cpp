// SPDX-License-Identifier: MIT
// Fitting pelluna PICTURE to the screen: the size, and one scaling pass.
#include <gtest/gtest.h>

#include "picture_fit.h"

namespace {

TEST(PictureFit, SizesKeepTheAspectAndOnlyShrink) {
    struct Case {
        int w, h, cxMax, cyMax, wWant, hWant;
    };
    const Case kCases[] = {
        {320, 224, 1020, 764, 320, 224},      // fits: unchanged
        {1020, 764, 1020, 764, 1020, 764},    // exactly the limit
        {2000, 600, 1020, 764, 1020, 306},    // too wide
        {600, 2000, 1020, 764, 229, 764},     // too high (229.2 rounds down)
        {4000, 3000, 1020, 764, 1018, 764},   // both; height decides
        {16384, 3, 1020, 764, 1020, 3},       // never below 3 x 3
        {3000, 2000, 0, 764, 3000, 2000},     // no work area known
        {16384, 16384, 1020, 764, 764, 764},  // square
    };
    for (const Case &c : kCases) {
        int w, h;
        FitSize(c.w, c.h, c.cxMax, c.cyMax, &w, &h);
        EXPECT_EQ(w, c.wWant) << c.w << " x " << c.h;
        EXPECT_EQ(h, c.hWant) << c.w << " x " << c.h;
    }
}

// A w x h picture of one colour; the padding bytes are nPad.
Picture Flat(int w, int h, uint8_t b, uint8_t g, uint8_t r, uint8_t nPad = 0xEE) {
    Picture p;
    p.nWidth = w;
    p.nHeight = h;
    p.nStride = (w * 3 + 3) & ~3;
    p.bgr.assign((size_t)p.nStride * (size_t)h, nPad);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t *px = &p.bgr[(size_t)y * (size_t)p.nStride + 3 * (size_t)x];
            px[0] = b;
            px[1] = g;
            px[2] = r;
        }
    }
    return p;
}

// A flat picture stays flat, at the fitted size, with padded rows; halves of
// two colours keep their colours away from the seam.
TEST(PictureFit, ScalingKeepsColoursAndPadsRows) {
    Picture p = Flat(1001, 400, 0x20, 0x80, 0xC0);
    ASSERT_TRUE(FitPicture(&p, 501, 501));
    ASSERT_EQ(p.nWidth, 501);
    ASSERT_EQ(p.nHeight, 200);
    ASSERT_EQ(p.nStride, 1504);
    ASSERT_EQ(p.bgr.size(), (size_t)1504 * 200);
    EXPECT_EQ(Flat(501, 200, 0x20, 0x80, 0xC0, 0).bgr, p.bgr);  // padding zeroed

    Picture halves = Flat(400, 100, 0, 0, 255);
    for (int y = 0; y < 100; ++y) {
        for (int x = 200; x < 400; ++x) {
            uint8_t *px = &halves.bgr[(size_t)y * (size_t)halves.nStride + 3 * (size_t)x];
            px[0] = 255;
            px[2] = 0;
        }
    }
    ASSERT_TRUE(FitPicture(&halves, 100, 100));
    ASSERT_EQ(halves.nWidth, 100);
    ASSERT_EQ(halves.nHeight, 25);
    const uint8_t *pRow = &halves.bgr[(size_t)12 * (size_t)halves.nStride];
    EXPECT_EQ(pRow[2], 255);  // red, far left
    EXPECT_EQ(pRow[0], 0);
    EXPECT_EQ(pRow[3 * 99 + 0], 255);  // blue, far right
    EXPECT_EQ(pRow[3 * 99 + 2], 0);

    Picture small = Flat(30, 20, 1, 2, 3);
    std::vector<uint8_t> before = small.bgr;
    ASSERT_TRUE(FitPicture(&small, 30, 20));
    EXPECT_EQ(small.bgr, before);  // fits: not resampled
}

}  // namespace
