// SPDX-License-Identifier: MIT
// The wave step: exact rounding of each cell class, wrap-around, both kernels.
#include <limits.h>
#include <stdint.h>

#include <gtest/gtest.h>

#include "surface_fixture.h"

namespace {

// Reference step written straight from the cell table in 64-bit arithmetic,
// reduced to 32 bits where the machine's 32-bit sums would wrap.
int32_t Wrap(int64_t v) { return (int32_t)(uint32_t)(uint64_t)v; }
// Takes off v / 32 rounded toward minus infinity, because >> floors a negative value: 500 loses 15
// and gives 485, 31 loses nothing, and -1 loses -1 and gives 0.
int32_t Damped(int32_t v) { return v - (v >> 5); }
// Negates in unsigned arithmetic, so INT_MIN maps to itself instead of overflowing.
LONG WrapNegForTest(LONG v) { return (LONG)(0u - (uint32_t)v); }

// old comes by value and doubles as the result: a cell reads its own previous height just before
// overwriting it, and neighbours come from cur alone, so the visiting order has no effect. In each
// cell class the weights make twice a mean, so a level map at height h gives 2h - old before
// damping.
std::vector<LONG> ReferenceStep(const std::vector<LONG> &cur, std::vector<LONG> old, int w, int h,
                                bool wide) {
    // Widened to 64 bits so that the weighted sums cannot overflow before Wrap cuts them to 32.
    auto C = [&](int x, int y) -> int64_t { return cur[(size_t)(y * w + x)]; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int64_t o = old[(size_t)(y * w + x)];
            bool l = x == 0, r = x == w - 1, t = y == 0, b = y == h - 1;
            int32_t v;
            if (wide) {
                // A cell with fewer than three cells on some side keeps its old height; at w = 7
                // only the column x = 3 passes.
                if (x < 3 || y < 3 || x > w - 4 || y > h - 4) continue;
                // The weights add up to 4 * 3 + 2 * 2 + 2 * 8 = 32, which the shift by 4 turns
                // into twice the weighted mean.
                int64_t s = 3 * (C(x - 2, y) + C(x - 1, y) + C(x + 1, y) + C(x + 2, y)) +
                            2 * (C(x - 3, y) + C(x + 3, y)) + 8 * (C(x, y - 1) + C(x, y + 1));
                // Wrapped before the shift, which brings high bits down; wrapping only afterwards
                // would give another result.
                v = Wrap((Wrap(s) >> 4) - o);
            } else if ((l || r) && (t || b)) {
                int64_t s = C(l ? 1 : w - 2, y) + C(x, t ? 1 : h - 2);
                v = Wrap(Wrap(s) - o);
            } else if (l || r || t || b) {
                int64_t s = (t || b) ? C(x - 1, y) + C(x + 1, y) + C(x, t ? 1 : h - 2)
                                     : C(x, y - 1) + C(x, y + 1) + C(l ? 1 : w - 2, y);
                // The sum and its double are wrapped in turn before the division, which truncates
                // toward zero: a sum of -1 gives -2 / 3 = 0.
                v = Wrap(Wrap(2 * (int64_t)Wrap(s)) / 3 - o);
            } else {
                int64_t s = C(x - 1, y) + C(x + 1, y) + C(x, y - 1) + C(x, y + 1);
                v = Wrap((Wrap(s) >> 1) - o);
            }
            old[(size_t)(y * w + x)] = Damped(v);
        }
    }
    return old;
}

TEST(RippleStep, ZeroHeightsStayZeroAndMapsAreExchanged) {
    for (DWORD flags : {RF_ACTIVE, RF_ACTIVE | RF_WIDE}) {
        SurfaceFixture f(9, 8, flags);
        LONG *pCur = f.r.pCurHeights, *pOld = f.r.pOldHeights;
        RippleStep(&f.r);
        EXPECT_EQ(f.r.pCurHeights, pOld);
        EXPECT_EQ(f.r.pOldHeights, pCur);
        EXPECT_EQ(f.CurMap(), std::vector<LONG>(72, 0));
    }
}

TEST(RippleStep, InteriorDropSpreadsAndSwings) {
    SurfaceFixture f(11, 11);
    f.Cur(5, 5) = 500;
    RippleStep(&f.r);
    // 500 >> 1 is 250, and damping takes 250 >> 5 = 7.
    EXPECT_EQ(f.Cur(4, 5), 243);
    EXPECT_EQ(f.Cur(6, 5), 243);
    EXPECT_EQ(f.Cur(5, 4), 243);
    EXPECT_EQ(f.Cur(5, 6), 243);
    EXPECT_EQ(f.Cur(5, 5), 0);
    EXPECT_EQ(f.Old(5, 5), 500);
    RippleStep(&f.r);
    // The four neighbours sum to 972, half of that is 486, and 486 - 500 = -14; damping adds 1
    // because -14 >> 5 is -1.
    EXPECT_EQ(f.Cur(5, 5), -13);
}

TEST(RippleStep, DropNextToTheCornerUsesEdgeRounding) {
    SurfaceFixture f(8, 8);
    f.Cur(1, 1) = 500;
    RippleStep(&f.r);
    // An edge cell takes 2 * 500 / 3 = 333, less 10 for damping; the interior cells below take 250
    // - 7.
    EXPECT_EQ(f.Cur(1, 0), 323);
    EXPECT_EQ(f.Cur(0, 1), 323);
    EXPECT_EQ(f.Cur(2, 1), 243);
    EXPECT_EQ(f.Cur(1, 2), 243);
    RippleStep(&f.r);
    // (323 + 323 + 243 + 243) >> 1 is 566, less the previous 500 is 66, less 2 for damping is 64.
    EXPECT_EQ(f.Cur(1, 1), 64);
}

TEST(RippleStep, DampingRoundsTowardMinusInfinity) {
    // A corner with still neighbours yields -Old before damping.
    const struct {
        LONG v, damped;
    } kCases[] = {{1, 1},     {31, 31},   {32, 31},
                  {-1, 0},    {-31, -30}, {-32, -31},
                  {-33, -31}, {500, 485}, {INT_MAX, INT_MAX - ((INT_MAX) >> 5)}};
    for (const auto &c : kCases) {
        SurfaceFixture f(3, 3);
        f.Old(0, 0) = WrapNegForTest(c.v);
        RippleStep(&f.r);
        EXPECT_EQ(f.Cur(0, 0), c.damped) << "v=" << c.v;
    }
}

TEST(RippleStep, EdgeTruncatesWhereInteriorFloors) {
    // Neighbour sum -1, previous height -40: the edge gets 39, the interior 38.
    SurfaceFixture edge(5, 5);
    edge.Cur(3, 0) = -1;
    edge.Old(2, 0) = -40;
    RippleStep(&edge.r);
    // -2 / 3 truncates to 0, so 0 + 40 = 40, damped by 1.
    EXPECT_EQ(edge.Cur(2, 0), 39);

    SurfaceFixture inner(5, 5);
    inner.Cur(3, 2) = -1;
    inner.Old(2, 2) = -40;
    RippleStep(&inner.r);
    // -1 >> 1 stays -1, so -1 + 40 = 39, damped by 1.
    EXPECT_EQ(inner.Cur(2, 2), 38);
}

TEST(RippleStep, EachCornerSeesOnlyItsOwnNeighbours) {
    SurfaceFixture f(4, 3);
    // Distinct neighbours and previous heights per corner; corners themselves
    // are high so any cross-talk would show.
    f.Cur(0, 0) = f.Cur(3, 0) = f.Cur(0, 2) = f.Cur(3, 2) = 100000;
    f.Cur(1, 0) = 10, f.Cur(0, 1) = 20, f.Old(0, 0) = 1;
    f.Cur(2, 0) = 30, f.Cur(3, 1) = 40, f.Old(3, 0) = 2;
    // With three rows the middle row touches both corners of its side, so (0, 1) and (3, 1) keep
    // the values set above.
    f.Cur(1, 2) = 50, f.Cur(0, 1) = 20, f.Old(0, 2) = 3;
    f.Cur(2, 2) = 70, f.Cur(3, 1) = 40, f.Old(3, 2) = 4;
    RippleStep(&f.r);
    EXPECT_EQ(f.Cur(0, 0), Damped(10 + 20 - 1));
    EXPECT_EQ(f.Cur(3, 0), Damped(30 + 40 - 2));
    EXPECT_EQ(f.Cur(0, 2), Damped(50 + 20 - 3));
    EXPECT_EQ(f.Cur(3, 2), Damped(70 + 40 - 4));
}

TEST(RippleStep, InactiveSurfaceIsLeftAlone) {
    SurfaceFixture f(5, 5, 0);
    f.Cur(2, 2) = 500;
    LONG *pCur = f.r.pCurHeights;
    RippleStep(&f.r);
    EXPECT_EQ(f.r.pCurHeights, pCur);
    EXPECT_EQ(f.Cur(2, 2), 500);
    EXPECT_EQ(f.Cur(1, 2), 0);
}

TEST(RippleStep, WideKernelWritesOnlyCellsThreeFromEveryBorder) {
    // The count is (w - 6) * (h - 6) where both sides exceed 6: 9 x 8 gives 3 * 2 = 6.
    const struct {
        LONG w, h;
        int updated;
    } kCases[] = {{7, 7, 1}, {6, 7, 0}, {7, 6, 0}, {9, 8, 6}};
    for (const auto &c : kCases) {
        SurfaceFixture f(c.w, c.h, RF_ACTIVE | RF_WIDE);
        for (LONG i = 0; i < c.w * c.h; ++i) {
            // A linear ramp keeps results far from the sentinel: in the 7 x 7 map, cell 24 becomes
            // 2 * 1600 + 7 = 3207, damped to 3107.
            f.r.pCurHeights[i] = 64 * (i + 1);
            f.r.pOldHeights[i] = -7;  // sentinel: untouched cells keep it
        }
        LONG *pOld = f.r.pOldHeights;
        RippleStep(&f.r);
        ASSERT_EQ(f.r.pCurHeights, pOld);
        int changed = 0;
        for (LONG i = 0; i < c.w * c.h; ++i) changed += f.r.pCurHeights[i] != -7;
        EXPECT_EQ(changed, c.updated) << c.w << "x" << c.h;
    }
}

TEST(RippleStep, WideCellFollowsItsWeights) {
    SurfaceFixture f(7, 7, RF_ACTIVE | RF_WIDE);
    f.Cur(0, 3) = 16;    // weight 2
    f.Cur(2, 3) = 160;   // weight 3
    f.Cur(3, 2) = 1600;  // weight 8
    f.Old(3, 3) = 5;
    RippleStep(&f.r);
    // 13312 >> 4 is 832, less 5 is 827, damped to 802.
    EXPECT_EQ(f.Cur(3, 3), Damped(((2 * 16 + 3 * 160 + 8 * 1600) >> 4) - 5));
}

TEST(RippleStep, MatchesReferenceForAnyHeightsIncludingExtremes) {
    // Must not be zero, a value TestRand maps to itself. The state runs on through all rounds, so
    // they get different maps.
    uint32_t seed = 12345;
    const LONG kExtremes[] = {INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1, 0, -1, 1, 1 << 26};
    for (bool wide : {false, true}) {
        for (auto size : {std::pair<int, int>{3, 3}, {4, 5}, {7, 7}, {17, 9}, {5, 12}}) {
            int w = size.first, h = size.second;
            for (int round = 0; round < 20; ++round) {
                SurfaceFixture f(w, h, RF_ACTIVE | (wide ? RF_WIDE : 0));
                for (int i = 0; i < w * h; ++i) {
                    uint32_t a = TestRand(&seed), b = TestRand(&seed);
                    // Odd rounds draw current heights from the extremes, even ones from
                    // -1000..1000; previous heights are extremes unless the round divides by 3.
                    f.r.pCurHeights[i] = round % 2 ? kExtremes[a % 8] : (LONG)(a % 2001) - 1000;
                    f.r.pOldHeights[i] = round % 3 ? kExtremes[b % 8] : (LONG)b;
                }
                // Both maps are copied before the step, which overwrites the previous one and
                // exchanges the pointers.
                std::vector<LONG> cur = f.CurMap();
                std::vector<LONG> old(f.r.pOldHeights, f.r.pOldHeights + w * h);
                std::vector<LONG> expected = ReferenceStep(cur, old, w, h, wide);
                RippleStep(&f.r);
                ASSERT_EQ(f.CurMap(), expected) << w << "x" << h << " wide=" << wide;
                ASSERT_EQ(std::vector<LONG>(f.r.pOldHeights, f.r.pOldHeights + w * h), cur);
            }
        }
    }
}

}  // namespace
