// SPDX-License-Identifier: MIT
// The choice of the instruction set (forced by name, or by the processor
// probe's mask), and the row bands on every set against the plain port.
// Each set against the plain port on its own is the kernel harness's
// (tests/checkasm/).
#include <string.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cpu.h"
#include "pelluna/headless.h"
#include "pelluna/ripple_simd.h"
#include "ripple_life.h"
#include "ripple_rows.h"
#include "ripple_twin.h"

namespace {

// The names of the sets this processor runs, widest first.
std::vector<std::string> SetNames(void) {
    const RIPPLE_KERNELS *apSets[8];
    int n = RippleKernelSets(apSets, 8);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(apSets[i]->pszName);
    return names;
}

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
    void TearDown() override {
        CpuSetMask(CPU_ALL);
        RippleSimdForce(NULL);
    }
};

TEST_F(RipplePaths, TheChosenSetIsTheWidestAndForcingIsChecked) {
    std::string name = RippleSimdName();
    std::vector<std::string> names = SetNames();
    EXPECT_EQ(names.front(), name);
    EXPECT_EQ(names.back(), "scalar");
    EXPECT_TRUE(RippleSimdForce("scalar"));
    EXPECT_STREQ(RippleSimdName(), "scalar");
    EXPECT_FALSE(RippleSimdForce("mmx"));
    EXPECT_STREQ(RippleSimdName(), "scalar");
    EXPECT_TRUE(RippleSimdForce(NULL));
    EXPECT_EQ(RippleSimdName(), name);
}

// The mask hides sets from the choice and from forcing alike; the scalar
// set is never hidden.
TEST_F(RipplePaths, TheProbesMaskForcesAPath) {
    CpuSetMask(0);
    EXPECT_EQ(SetNames(), std::vector<std::string>{"scalar"});
    EXPECT_TRUE(RippleSimdForce(NULL));
    EXPECT_STREQ(RippleSimdName(), "scalar");
    CpuSetMask(CPU_SSE2);
    std::vector<std::string> names = SetNames();
    EXPECT_EQ(std::find(names.begin(), names.end(), "avx2"), names.end());
    EXPECT_EQ(RippleSimdForce("avx2"), FALSE);
    CpuSetMask(CPU_ALL);
    EXPECT_TRUE(RippleSimdForce(NULL));
    EXPECT_EQ(RippleSimdName(), SetNames().front());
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
    for (const std::string &sSet : SetNames()) {
        const char *pszSet = sSet.c_str();
        ASSERT_TRUE(RippleSimdForce(pszSet));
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
