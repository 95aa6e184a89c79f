// Every instruction set the dispatch can choose, the fused pass and the row
// bands match the plain port bit for bit on random surfaces, heights at the
// 32-bit extremes included.
#include <limits.h>

#include <algorithm>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "plain_ripple.h"
#include "ripple_pass.h"
#include "ripple_simd.h"
#include "surface_fixture.h"

namespace {

const char *const kSets[] = {"scalar", "sse2", "avx2", "avx512"};

// Heights of one flavour: calm water, waves that sample far outside, or any
// 32-bit value (sums wrap).
enum Water { kCalm, kSteep, kExtreme };

LONG RandomHeight(Water water, uint32_t *pSeed) {
    uint32_t r = TestRand(pSeed);
    switch (water) {
    case kCalm: return (LONG)(r % 41) - 20;
    case kSteep: return (LONG)(r % 4001) - 2000;
    default: break;
    }
    const LONG kEdges[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};
    return (r & 3) ? (LONG)r : kEdges[(r >> 2) % 7];
}

// The same random surface in the engine's record and in the plain port.
struct Twin {
    SurfaceFixture f;
    PlainRipple plain;
    Twin(LONG w, LONG h, bool bWide, Water water, uint32_t seed)
        : f(w, h, RF_ACTIVE | (bWide ? RF_WIDE : 0u)), plain(w, h, bWide) {
        for (auto &b : f.src) b = (BYTE)TestRand(&seed);
        for (auto &b : f.dst) b = (BYTE)TestRand(&seed);
        for (auto &v : f.cur) v = RandomHeight(water, &seed);
        for (auto &v : f.old) v = RandomHeight(water, &seed);
        f.PictureReady();
        plain.src = f.src;
        plain.dst = f.dst;
        plain.cur.assign(f.cur.begin(), f.cur.end());
        plain.old.assign(f.old.begin(), f.old.end());
    }
    void ExpectSame(const std::string &what) {
        size_t n = f.cur.size();
        std::vector<int32_t> cur(f.r.pCurHeights, f.r.pCurHeights + n);
        std::vector<int32_t> old(f.r.pOldHeights, f.r.pOldHeights + n);
        ASSERT_EQ(cur, plain.cur) << what;
        ASSERT_EQ(old, plain.old) << what;
        ASSERT_EQ(f.dst, plain.dst) << what;
    }
};

struct Shape {
    LONG w, h;
};
// Widths around every vector length and its tails; heights down to 3.
const Shape kShapes[] = {{3, 3}, {4, 5}, {7, 7}, {18, 9}, {37, 23}, {70, 19}, {129, 40}};

// Runs the bands on threads of its own, in reverse order of index.
void RunBandsOnThreads(void *, LONG nBands, RIPPLE_BAND_FN pfnBand, void *pArg) {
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

// Each set, both kernels, every shape and water: three ticks of the fused
// pass, then a lone step and a lone render, each against the plain port.
TEST_F(RipplePaths, EverySetMatchesThePlainPort) {
    int nForced = 0;
    for (const char *pszSet : kSets) {
        if (!RippleSimdForce(pszSet)) continue;
        ++nForced;
        for (const Shape &s : kShapes) {
            for (int wide = 0; wide < 2; ++wide) {
                for (Water water : {kCalm, kSteep, kExtreme}) {
                    std::string what = std::string(pszSet) + " " + std::to_string(s.w) + "x" +
                                       std::to_string(s.h) + " wide " + std::to_string(wide) +
                                       " water " + std::to_string((int)water);
                    Twin t(s.w, s.h, wide != 0, water, (uint32_t)(s.w * 131 + s.h + water));
                    for (int tick = 0; tick < 3; ++tick) {
                        RippleStepRender(&t.f.r);
                        PlainStep(&t.plain);
                        PlainRender(&t.plain);
                        t.ExpectSame(what + " tick " + std::to_string(tick));
                    }
                    RippleStep(&t.f.r);
                    PlainStep(&t.plain);
                    t.ExpectSame(what + " step");
                    RippleRender(&t.f.r);
                    PlainRender(&t.plain);
                    t.ExpectSame(what + " render");
                }
            }
        }
    }
    EXPECT_GE(nForced, 1);
}

// Any band count gives the serial result, on every set.
TEST_F(RipplePaths, RowBandsOnThreadsMatchOneBand) {
    for (const char *pszSet : kSets) {
        if (!RippleSimdForce(pszSet)) continue;
        for (int wide = 0; wide < 2; ++wide) {
            for (LONG nBands : {2, 3, 5, 64}) {
                Twin t(97, 83, wide != 0, kSteep, (uint32_t)(nBands * 7 + wide));
                t.f.r.pfnRunBands = RunBandsOnThreads;
                t.f.r.nBands = nBands;
                for (int tick = 0; tick < 3; ++tick) {
                    RippleStepRender(&t.f.r);
                    PlainStep(&t.plain);
                    PlainRender(&t.plain);
                    t.ExpectSame(std::string(pszSet) + " bands " + std::to_string(nBands));
                }
            }
        }
    }
}

}  // namespace
