// Every instruction set the dispatch can choose, the fused pass and the row
// bands match the plain port bit for bit on random surfaces, heights at the
// 32-bit extremes included.
#include <string.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "pelluna/headless.h"
#include "pelluna/ripple_simd.h"
#include "ripple_life.h"
#include "ripple_twin.h"

namespace {

const char *const kSets[] = {"scalar", "sse2", "avx2", "avx512"};

// Runs the bands on threads of their own, in reverse order of index, and
// keeps the band count the engine asked for in *pContext.
void RunBandsOnThreads(void *pContext, LONG nBands, RIPPLE_BAND_FN pfnBand, void *pArg) {
    *static_cast<LONG *>(pContext) = nBands;
    std::vector<std::thread> threads;
    for (LONG i = nBands - 1; i >= 0; --i) threads.emplace_back(pfnBand, pArg, i);
    for (auto &t : threads) t.join();
}

class RipplePaths : public ::testing::Test {
protected:
    void TearDown() override { RippleSimdForce(NULL); }
};

TEST_F(RipplePaths, TheChosenSetIsOneOfTheKnownAndForcingIsChecked) {
    std::string name = RippleSimdName();
    EXPECT_NE(std::find(std::begin(kSets), std::end(kSets), name), std::end(kSets)) << name;
    EXPECT_TRUE(RippleSimdForce("scalar"));
    EXPECT_STREQ(RippleSimdName(), "scalar");
    EXPECT_FALSE(RippleSimdForce("mmx"));
    EXPECT_STREQ(RippleSimdName(), "scalar");
    EXPECT_TRUE(RippleSimdForce(NULL));
    EXPECT_EQ(RippleSimdName(), name);
}

TEST_F(RipplePaths, EverySetMatchesThePlainPort) {
    int nForced = 0;
    for (const char *pszSet : kSets) {
        if (!RippleSimdForce(pszSet)) continue;
        ++nForced;
        ForEachTwinRun(pszSet, [](const std::string &what, const Twin &t) {
            ASSERT_EQ(t.Difference(), "") << what;
        });
    }
    EXPECT_GE(nForced, 1);
}

// A frame bitmap for a hand-built surface, holding its first frame.
void GiveFrameBitmap(SurfaceFixture *pf) {
    RIPPLE &r = pf->r;
    RippleDescribeFrame(&r);
    r.hbmFrame = HeadlessMakeBitmap(r.nWidth, r.nHeight, pf->dst.data(), r.nStride);
    r.hdcMem = CreateCompatibleDC(NULL);
    SelectObject(r.hdcMem, r.hbmFrame);
}

// The frame bitmap's rows as a 24-bit top-down DIB, padding as in the frame
// (GetDIBits writes it as zeros).
std::vector<BYTE> FrameBitmapRows(SurfaceFixture *pf) {
    std::vector<BYTE> rows = pf->dst;
    GetDIBits(pf->r.hdcMem, pf->r.hbmFrame, 0, (UINT)pf->r.nHeight, rows.data(), &pf->r.bmi,
              DIB_RGB_COLORS);
    for (size_t i = (size_t)pf->r.nWidth * 3; i < rows.size(); i += (size_t)pf->r.nStride) {
        size_t cbPad = (size_t)pf->r.nStride - (size_t)pf->r.nWidth * 3;
        memcpy(&rows[i], &pf->dst[i], cbPad);
    }
    return rows;
}

struct BandCase {
    LONG w, h, nAsked, nRun;
};
// Counts below the row floor run as asked; more than 83 / 16 rows allow are
// cut to 5; a tall surface reaches the cap of 256.
const BandCase kBandCases[] = {
    {97, 83, 2, 2}, {97, 83, 3, 3}, {97, 83, 64, 5}, {11, 16 * 256 + 40, 300, 256}};

// Any band count gives the serial result, on every set, and the bands hand
// every row of it to the frame bitmap.
TEST_F(RipplePaths, RowBandsOnThreadsMatchOneBand) {
    for (const char *pszSet : kSets) {
        if (!RippleSimdForce(pszSet)) continue;
        for (int wide = 0; wide < 2; ++wide) {
            for (const BandCase &c : kBandCases) {
                std::string what = std::string(pszSet) + " " + std::to_string(c.h) + " rows, " +
                                   std::to_string(c.nAsked) + " bands";
                Twin t(c.w, c.h, wide != 0, kSteep, (uint32_t)(c.nAsked * 7 + wide));
                GiveFrameBitmap(&t.f);
                LONG nRun = 0;
                RippleSetBandRunner(&t.f.r, RunBandsOnThreads, &nRun, c.nAsked);
                for (int tick = 0; tick < 3; ++tick) {
                    t.Tick();
                    ASSERT_EQ(nRun, c.nRun) << what;
                    ASSERT_EQ(t.Difference(), "") << what;
                    ASSERT_EQ(FrameBitmapRows(&t.f), t.f.dst) << what;
                }
                DeleteDC(t.f.r.hdcMem);
                DeleteObject(t.f.r.hbmFrame);
            }
        }
    }
}

}  // namespace
