// SPDX-License-Identifier: MIT
// The plain 24-bit row converter and the mask that hides the others, and
// the changed-span copy against a brute-force comparison.
#include <gtest/gtest.h>

#include <stdint.h>

#include <vector>

#include "cpu.h"
#include "pixel_rows.h"

namespace {

uint32_t Noise(uint32_t *pState) {
    *pState = *pState * 1664525u + 1013904223u;
    return *pState >> 8;
}

// The plain converter, the reference of every other (tests/checkasm/ runs
// each against it): bytes blue, green, red, the unused byte zero. The
// processor probe's mask leaves it alone.
TEST(PixelRows, ThePlainConverterAndTheMask) {
    ROW_FROM_DIB24 paths[8];
    int nPaths = PixelRows24Paths(paths, 8);
    ASSERT_GE(nPaths, 1);
    EXPECT_EQ(&RowFromDib24Plain, paths[nPaths - 1]);
    CpuSetMask(0);
    EXPECT_EQ(1, PixelRows24Paths(paths, 8));
    EXPECT_EQ(&RowFromDib24Plain, paths[0]);
    CpuSetMask(CPU_ALL);
    EXPECT_EQ(nPaths, PixelRows24Paths(paths, 8));
    // The plain one itself: bytes blue, green, red, unused byte zero.
    const BYTE bgr[] = {0x01, 0x02, 0x03, 0xFA, 0xFB, 0xFC};
    uint32_t px[2];
    RowFromDib24Plain(bgr, px, 2);
    EXPECT_EQ(0x00030201u, px[0]);
    EXPECT_EQ(0x00FCFBFAu, px[1]);
}

// Rows of several lengths around the compare block, with changed pixels at
// both ends, inside, across block edges or nowhere: the copy leaves the
// destination equal to the source and reports exactly the changed bounds.
TEST(PixelRows, CopyChangedRowReportsTheExactChangedSpan) {
    uint32_t uState = 11;
    for (int cx : {1, 2, 31, 32, 33, 64, 65, 100}) {
        for (int trial = 0; trial < 200; ++trial) {
            std::vector<uint32_t> src((size_t)cx), dst((size_t)cx);
            for (uint32_t &p : src) p = Noise(&uState) & 0xFFFFFFu;
            dst = src;
            int nChanges = trial % 4;  // none, one, two or three changed pixels
            for (int k = 0; k < nChanges; ++k) dst[Noise(&uState) % (uint32_t)cx] ^= 0x010000u;
            int left = -1, right = -1;
            for (int x = 0; x < cx; ++x) {
                if (src[(size_t)x] == dst[(size_t)x]) continue;
                if (left < 0) left = x;
                right = x + 1;
            }
            int gotLeft = -5, gotRight = -5;
            bool bChanged = CopyChangedRow(src.data(), dst.data(), cx, &gotLeft, &gotRight);
            ASSERT_EQ(src, dst);
            ASSERT_EQ(left >= 0, bChanged) << cx << " pixels, trial " << trial;
            if (!bChanged) {
                EXPECT_EQ(-5, gotLeft);
                continue;
            }
            ASSERT_EQ(left, gotLeft) << cx << " pixels, trial " << trial;
            ASSERT_EQ(right, gotRight) << cx << " pixels, trial " << trial;
        }
    }
}

}  // namespace
