// SPDX-License-Identifier: MIT
// BGR to Y'CbCr 4:2:0: every sample against a double-precision reference,
// the 2 x 2 chroma means, and the edge repeated into the padding.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "video_yuv.h"

namespace {

// Holds unrounded sample values, so that Nearest can see how close each one lies to a rounding tie
// before ExpectSample compares it with the byte under test.
struct Reference {
    double y, cb, cr;
};

// BT.709 in limited range, from the coefficients as published.
Reference Exact(double r, double g, double b) {
    // The weights sum to 1, so greys give b - e and r - e of about 0 and chroma near 128. The
    // divisor 1.8556 is 2 * (1 - 0.0722): pure blue gives (255 - 18.411) / 473.178 = 0.5, hence Cb
    // = 128 + 112 = 240, the top of the range.
    double e = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    return {16 + 219 * e / 255, 128 + 224 * (b - e) / (1.8556 * 255),
            128 + 224 * (r - e) / (1.5748 * 255)};
}

// The nearest integer, halves up; -1 where the value is too near a half to
// tell in doubles.
int Nearest(double v) {
    double f = v - std::floor(v);
    // Real samples lie between 16 and 240, so -1 cannot be mistaken for one.
    if (std::fabs(f - 0.5) < 1e-9) return -1;
    return (int)std::floor(v + 0.5);
}

// A tie passes unchecked, since rounding error in the doubles could tip the reference either way.
void ExpectSample(int nGot, double exact, const char *pszWhat) {
    int nWant = Nearest(exact);
    if (nWant >= 0) {
        EXPECT_EQ(nGot, nWant) << pszWhat << " exact " << exact;
    }
}

TEST(VideoYuv, ColoursRoundToTheNearest) {
    std::vector<std::array<int, 3>> colours = {
        {0, 0, 0},     {255, 255, 255}, {255, 0, 0},     {0, 255, 0}, {0, 0, 255},   {255, 255, 0},
        {0, 255, 255}, {255, 0, 255},   {128, 128, 128}, {1, 2, 3},   {254, 1, 128}, {17, 200, 99}};
    // The steps make all three channels finish exactly on 255: 18 * 13 * 9 = 2106 colours besides
    // the twelve picked by hand.
    for (int r = 0; r < 256; r += 15) {
        for (int g = 3; g < 256; g += 21) {
            for (int b = 7; b < 256; b += 31) colours.push_back({r, g, b});
        }
    }
    for (const auto &c : colours) {
        SCOPED_TRACE(std::to_string(c[0]) + "," + std::to_string(c[1]) + "," +
                     std::to_string(c[2]));
        uint8_t y, cb, cr;
        YuvOfColour(c[0], c[1], c[2], &y, &cb, &cr);
        Reference want = Exact(c[0], c[1], c[2]);
        ExpectSample(y, want.y, "Y'");
        ExpectSample(cb, want.cb, "Cb");
        ExpectSample(cr, want.cr, "Cr");
    }
    // The extremes land on the ends of the limited range.
    const struct {
        // Literal results, so this check does not depend on Exact.
        int r, g, b, y, cb, cr;
    } kEnds[] = {{0, 0, 0, 16, 128, 128},
                 {255, 255, 255, 235, 128, 128},
                 {0, 0, 255, 32, 240, 118},
                 {255, 0, 0, 63, 102, 240}};
    for (const auto &end : kEnds) {
        uint8_t y, cb, cr;
        YuvOfColour(end.r, end.g, end.b, &y, &cb, &cr);
        EXPECT_EQ(y, end.y);
        EXPECT_EQ(cb, end.cb);
        EXPECT_EQ(cr, end.cr);
    }
}

// A BGR picture with rows padded to four bytes, as the renderer reads them.
struct Bgr {
    int w, h, nStride;
    std::vector<uint8_t> bytes;
    // Rounds the row up to a multiple of four: width 3 needs 9 bytes and gets 12. The padding is
    // filled with the pattern too, not zeros. nStride must stay declared before bytes, whose size
    // uses it.
    Bgr(int w_, int h_) : w(w_), h(h_), nStride((w_ * 3 + 3) & ~3), bytes((size_t)nStride * h_) {
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (uint8_t)(i * 73 + i / 7);
    }
    const uint8_t *At(int x, int y) const { return &bytes[(size_t)y * nStride + 3 * x]; }
};

TEST(VideoYuv, PlanesOfOddSizesRepeatTheEdge) {
    const struct {
        int w, h, nAlign, nCodedWidth, nCodedHeight;
    } kSizes[] = {
        {3, 3, 2, 4, 4}, {333, 201, 2, 334, 202}, {333, 201, 16, 336, 208}, {16, 8, 16, 16, 16}};
    for (const auto &size : kSizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + "/" +
                     std::to_string(size.nAlign));
        Bgr picture(size.w, size.h);
        YuvFrame frame;
        YuvFromBgr(picture.bytes.data(), picture.nStride, size.w, size.h, size.nAlign, &frame);
        // These sizes are asserted first because the loops below index the planes by them.
        ASSERT_EQ(frame.nCodedWidth, size.nCodedWidth);
        ASSERT_EQ(frame.nCodedHeight, size.nCodedHeight);
        ASSERT_EQ(frame.y.size(), (size_t)size.nCodedWidth * size.nCodedHeight);
        ASSERT_EQ(frame.cb.size(), frame.y.size() / 4);
        int cw = frame.nCodedWidth;
        for (int y = 0; y < frame.nCodedHeight; ++y) {
            for (int x = 0; x < cw; ++x) {
                // Coordinates past the picture clamp to its last column or row; the bytes are in
                // B, G, R order, so they are passed on reversed.
                const uint8_t *p = picture.At(std::min(x, size.w - 1), std::min(y, size.h - 1));
                uint8_t want, cb, cr;
                YuvOfColour(p[2], p[1], p[0], &want, &cb, &cr);
                ASSERT_EQ(frame.y[(size_t)y * cw + x], want) << x << "," << y;
            }
        }
        // Chroma: the mean of the 2 x 2 block, its edge pixels repeated.
        for (int cy = 0; cy < frame.nCodedHeight / 2; ++cy) {
            for (int cx = 0; cx < cw / 2; ++cx) {
                double r = 0, g = 0, b = 0;
                // Padding columns reuse the last real chroma block: at width 333 coded as 336, cx
                // 167 becomes 166, whose two columns both clamp to 332. Rows have no such step: at
                // height 8 coded as 16, cy 4 averages row 7 with itself, while cy 3 averages rows
                // 6 and 7.
                int cxEdge = std::min(cx, (size.w - 1) / 2);
                for (int i = 0; i < 4; ++i) {
                    int x = std::min(2 * cxEdge + i % 2, size.w - 1);
                    int y = std::min(2 * cy + i / 2, size.h - 1);
                    const uint8_t *p = picture.At(x, y);
                    // Quarters of bytes are exact in doubles, so the mean reaches Exact unrounded
                    // and only the final sample is rounded.
                    b += p[0] / 4.0;
                    g += p[1] / 4.0;
                    r += p[2] / 4.0;
                }
                Reference want = Exact(r, g, b);
                size_t n = (size_t)cy * (cw / 2) + cx;
                ExpectSample(frame.cb[n], want.cb, "Cb");
                ExpectSample(frame.cr[n], want.cr, "Cr");
                // ExpectSample does not stop the test when it fails, so this return keeps one bad
                // plane from reporting thousands of samples.
                if (HasFailure()) return;
            }
        }
    }
}

}  // namespace
