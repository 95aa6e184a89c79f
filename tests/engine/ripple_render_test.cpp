// SPDX-License-Identifier: MIT
// Refraction rendering on hand-built surfaces: sampling, smoothing, borders.
#include <limits.h>
#include <string.h>

#include <gtest/gtest.h>

#include "surface_fixture.h"

namespace {

// Renders small surfaces with chosen heights and checks the resulting frame byte by byte. Height
// differences between a pixel's neighbours shift its sample position: a sample inside the picture
// is smoothed, one on its border is copied, and one outside leaves the frame's pixel alone.
// PictureReady is called after src is written and before RippleRender, and SmoothByte supplies the
// expected smoothed value.
void FillPicture(SurfaceFixture *f, uint32_t seed) {
    for (auto &b : f->src) b = (BYTE)TestRand(&seed);
    f->dst = f->src;  // the frame starts as a copy of the picture
    f->PictureReady();
}

// The weights, 4 for the centre and 3 for each neighbour, add up to 16, hence the shift. It needs
// an interior pixel, since it reads all four neighbours.
BYTE SmoothByte(SurfaceFixture *f, LONG x, LONG y, int k) {
    int c = f->Src(x, y)[k];
    int n = f->Src(x - 1, y)[k] + f->Src(x + 1, y)[k] + f->Src(x, y - 1)[k] + f->Src(x, y + 1)[k];
    return (BYTE)((4 * c + 3 * n) >> 4);
}

TEST(RippleRender, StillWaterSmoothsTheInteriorAndKeepsTheRing) {
    SurfaceFixture f(7, 5);  // odd width: rows carry padding
    FillPicture(&f, 99);
    RippleRender(&f.r);
    EXPECT_TRUE(f.r.dwFlags & RF_RENDERED);
    for (LONG y = 0; y < 5; ++y) {
        for (LONG x = 0; x < 7; ++x) {
            for (int k = 0; k < 3; ++k) {
                bool ring = x == 0 || y == 0 || x == 6 || y == 4;
                BYTE expected = ring ? f.Src(x, y)[k] : SmoothByte(&f, x, y, k);
                ASSERT_EQ(f.Dst(x, y)[k], expected) << x << "," << y << " byte " << k;
            }
        }
    }
}

TEST(RippleRender, WeightedMeanOfTheWorkedExample) {
    SurfaceFixture f(3, 3);
    memset(f.src.data(), 20, f.src.size());
    // The centre becomes (4 * 100 + 3 * 80) >> 4 = 640 >> 4 = 40.
    f.Src(1, 1)[0] = f.Src(1, 1)[1] = f.Src(1, 1)[2] = 100;
    f.PictureReady();
    RippleRender(&f.r);
    EXPECT_EQ(f.Dst(1, 1)[0], 40);
    EXPECT_EQ(f.Dst(1, 1)[2], 40);
}

TEST(RippleRender, UniformPictureIsUnchangedByAnyHeights) {
    SurfaceFixture f(16, 12);
    memset(f.src.data(), 0x5A, f.src.size());
    f.dst = f.src;
    f.PictureReady();
    uint32_t seed = 7;
    // Heights from -20 to 20 give offsets of up to 40, enough to send samples out of a 16 x 12
    // picture. Smoothing keeps 0x5A exactly, as (16 * 0x5A) >> 4 is 0x5A, and skipped pixels hold
    // it from the start.
    for (auto &v : f.cur) v = (LONG)(TestRand(&seed) % 41) - 20;
    RippleRender(&f.r);
    EXPECT_EQ(f.dst, f.src);
}

TEST(RippleRender, HeightDifferencesAreSampleOffsets) {
    SurfaceFixture f(8, 6);
    FillPicture(&f, 3);
    f.Cur(2, 3) = 1;  // pixel (3, 3) samples column 4; pixel (1, 3) column 0
    f.Cur(6, 4) = 7;  // pixel (5, 4) samples column 5 - 7 = -2: keeps its colour
    f.Cur(5, 1) = 1;  // pixel (5, 2) samples row 3
    memset(f.Dst(5, 4), 0xEE, 3);
    RippleRender(&f.r);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(f.Dst(3, 3)[k], SmoothByte(&f, 4, 3, k));
        EXPECT_EQ(f.Dst(1, 3)[k], f.Src(0, 3)[k]);  // on the border: copied
        EXPECT_EQ(f.Dst(5, 4)[k], 0xEE);
        EXPECT_EQ(f.Dst(5, 2)[k], SmoothByte(&f, 5, 3, k));
    }
}

TEST(RippleRender, BorderSamplesAreCopiedAndOutsideSamplesKeepStaleColour) {
    const struct {
        LONG dLeft;  // Cur(x - 1, y) - Cur(x + 1, y) at pixel (1, 2)
        LONG sx;     // expected sample column, -1: outside
    } kCases[] = {{-1, 0}, {-2, -1}, {5, 6}, {6, -1}, {INT_MAX, -1}};
    for (const auto &c : kCases) {
        SurfaceFixture f(7, 5);
        FillPicture(&f, 11);
        // Stands for colour left by an earlier frame.
        memset(f.Dst(1, 2), 0xC3, 3);
        // Cur(2, 2) stays 0, so the sample column is 1 + dLeft: 5 gives 6, the last column, and 6
        // gives 7, outside. INT_MAX wraps to INT_MIN, which is negative and so outside too.
        f.Cur(0, 2) = c.dLeft;
        RippleRender(&f.r);
        for (int k = 0; k < 3; ++k) {
            BYTE expected = c.sx < 0 ? 0xC3 : f.Src(c.sx, 2)[k];
            EXPECT_EQ(f.Dst(1, 2)[k], expected) << "offset " << c.dLeft;
        }
    }
}

TEST(RippleRender, SampleSumsWrapLikeThirtyTwoBitIntegers) {
    SurfaceFixture f(7, 5);
    FillPicture(&f, 5);
    // INT_MAX - INT_MIN wraps to -1: pixel (2, 2) samples column 1.
    f.Cur(1, 2) = INT_MAX;
    f.Cur(3, 2) = INT_MIN;
    RippleRender(&f.r);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(f.Dst(2, 2)[k], SmoothByte(&f, 1, 2, k));
}

// Without RF_ACTIVE neither the frame nor RF_RENDERED may change, even though the picture is
// ready.
TEST(RippleRender, InactiveSurfaceRendersNothing) {
    SurfaceFixture f(5, 5, 0);
    FillPicture(&f, 1);
    std::vector<BYTE> before = f.dst;
    RippleRender(&f.r);
    EXPECT_EQ(f.dst, before);
    EXPECT_FALSE(f.r.dwFlags & RF_RENDERED);
}

}  // namespace
