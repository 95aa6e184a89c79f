// SPDX-License-Identifier: MIT
// The tick through the real timer path, the generator and the automatic modes.
#include <gtest/gtest.h>

#include "headless_surface.h"
#include "ripple_random.h"

namespace {

// The generator as documented, to predict the engine's draws.
struct Lcg {
    // Starting at 1, the first state is 214013 + 2531011 = 2745024, whose bits from 16 up give 41.
    uint32_t s = 1;
    UINT Next(UINT n) {
        if (n == 0) return 0;
        s = s * 214013u + 2531011u;
        // The draw has 15 bits, so a bound of 32768 or more returns it unreduced.
        return ((s >> 16) & 0x7FFF) % n;
    }
    void Skip(int n) {
        // Any nonzero bound advances the state once, so 32768 stands for a draw with any other
        // bound.
        for (int i = 0; i < n; ++i) Next(32768);
    }
};

class RippleTick : public ::testing::Test {
protected:
    void SetUp() override { HeadlessReset(1024, 768); }
};

int NonZeroCells(const HeadlessSurface &s) {
    int n = 0;
    for (LONG i = 0; i < s.r.nWidth * s.r.nHeight; ++i) n += s.r.pCurHeights[i] != 0;
    return n;
}

TEST_F(RippleTick, GeneratorStartsAtOnePerThreadAndBoundZeroDrawsNothing) {
    RunOnFreshThread([] {
        EXPECT_EQ(RippleRandom(NULL, 0), 0u);
        // 41 is the first number of a sequence started at 1; had the zero bound drawn, the second
        // number, 18467, would appear here.
        EXPECT_EQ(RippleRandom(NULL, 32768), 41u);  // the 0 above drew nothing
        EXPECT_EQ(RippleRandom(NULL, 1), 0u);       // draws, always 0
        Lcg lcg;
        lcg.Skip(2);
        EXPECT_EQ(RippleRandom(NULL, 1000), lcg.Next(1000));
    });
    // A second thread starts at 41 again, whatever the first one drew.
    RunOnFreshThread([] { EXPECT_EQ(RippleRandom(NULL, 32768), 41u); });
}

// A host that swaps each surface's state in and out gives every surface the
// sequence a fresh thread would, however their draws interleave.
TEST_F(RippleTick, SavedGeneratorStatesKeepInterleavedSequencesApart) {
    RunOnFreshThread([] {
        uint32_t uA = kRippleRandomStart, uB = kRippleRandomStart;
        // Loads the caller's state into the thread, draws once and stores the advanced state back,
        // so draws made in between cannot shift the caller's sequence.
        auto draw = [](uint32_t *pState) {
            RippleSetRandomState(*pState);
            UINT v = RippleRandom(NULL, 32768);
            *pState = RippleRandomState();
            return v;
        };
        Lcg lcg;
        for (int i = 0; i < 5; ++i) {
            UINT want = lcg.Next(32768);
            EXPECT_EQ(draw(&uA), want);
            RippleRandom(NULL, 32768);  // the thread's own draws between them
            EXPECT_EQ(draw(&uB), want);
        }
    });
}

TEST_F(RippleTick, RainFourthTickDropsAtTheKnownPlace) {
    RunOnFreshThread([] {
        HeadlessSurface s(320, 224);
        ASSERT_EQ(s.nInit, 0);
        // With rate 4 a tick draws one number below 4 and drops on 0. The first four draws, 41,
        // 18467, 6334 and 26500, leave 1, 3, 2 and 0, hence the drop on the fourth tick.
        RippleSetAuto(&s.r, AUTO_RAIN, 4, 6, 500);
        ASSERT_TRUE(HeadlessRunTicks(3));
        EXPECT_EQ(NonZeroCells(s), 0);
        ASSERT_TRUE(HeadlessRunTicks(1));
        // The next draws place the drop: 19169 % 319 = 29, 15724 % 223 = 114, 11478 % 6 = 0 for
        // the size and 29358 % 500 + 50 = 408 for the strength. The height is read undamped
        // because the drop lands after the tick's step.
        EXPECT_EQ(s.Cur(29, 114), 408);
        EXPECT_EQ(NonZeroCells(s), 1);  // size 0: the centre only
    });
}

TEST_F(RippleTick, MoverReflectsOncePerAxisAndMove) {
    const struct {
        LONG x, vx, xAfter, vxAfter;
        // Reflection is about 0 or width - 1 = 319: 318 + 4 = 322 comes back to 638 - 322 = 316.
        // From 300 a speed of 400 reaches 700 and reflects to -62; it is not reflected a second
        // time, and no drop is made out there.
        bool dropped;
    } kCases[] = {{318, 4, 316, -4, true}, {2, -4, 2, 4, true}, {300, 400, -62, -400, false}};
    for (const auto &c : kCases) {
        RunOnFreshThread([&c] {
            HeadlessSurface s(320, 224);
            RippleSetAuto(&s.r, AUTO_MOVER, 4, 2, 180);
            // Set after RippleSetAuto, which draws a starting position and sets the speed from the
            // rate.
            s.r.xMover = c.x;
            s.r.vxMover = c.vx;
            s.r.yMover = 100;
            ASSERT_TRUE(HeadlessRunTicks(1));  // first tick in the mode: moves
            EXPECT_EQ(s.r.xMover, c.xAfter);
            EXPECT_EQ(s.r.vxMover, c.vxAfter);
            EXPECT_EQ(s.r.yMover, 104);
            // Size 2 is radius 1: the centre and its four direct neighbours.
            EXPECT_EQ(NonZeroCells(s), c.dropped ? 5 : 0);
            ASSERT_TRUE(HeadlessRunTicks(1));  // second: rests
            EXPECT_EQ(s.r.xMover, c.xAfter);
        });
    }
}

TEST_F(RippleTick, MoverCountsTicksOverTheRecordsWholeLife) {
    RunOnFreshThread([] {
        HeadlessSurface s(320, 224);
        RippleSetAuto(&s.r, AUTO_MOVER, 4, 2, 180);
        ASSERT_TRUE(HeadlessRunTicks(1));  // count 1: moves
        RippleSetAuto(&s.r, AUTO_OFF, 0, 0, 0);
        ASSERT_TRUE(HeadlessRunTicks(3));  // not counted while off
        RippleSetAuto(&s.r, AUTO_MOVER, 4, 2, 180);
        // Read after the mode is entered again, since that draws a new position; the tick counter
        // is not reset by it.
        LONG x = s.r.xMover, y = s.r.yMover;
        ASSERT_TRUE(HeadlessRunTicks(1));  // count 2: rests
        EXPECT_EQ(s.r.xMover, x);
        EXPECT_EQ(s.r.yMover, y);
        EXPECT_EQ(s.r.nMoverTicks, 2);
    });
}

// How many numbers one tick of a mode draws, seen from the generator.
int DrawsPerTick(int nMode, int nRate, int nSize, int nStrength) {
    // Stays -1 if the tick assertion fails, because ASSERT_TRUE leaves only the lambda.
    int draws = -1;
    RunOnFreshThread([&] {
        HeadlessSurface s(64, 48);
        RippleSetAuto(&s.r, nMode, nRate, nSize, nStrength);
        Lcg lcg;
        UINT seen = 0;
        RippleRandom(NULL, 0);
        ASSERT_TRUE(HeadlessRunTicks(1));
        seen = RippleRandom(NULL, 32768);
        // Counts the reference numbers that come before the one seen after the tick: with no draws
        // the engine returns 41 and the loop stops at 0. The limit of 5000 ends the search when
        // nothing matches.
        for (draws = 0; draws < 5000 && lcg.Next(32768) != seen; ++draws) {
        }
    });
    return draws;
}

TEST_F(RippleTick, DrawsPerTickFollowTheBounds) {
    // A storm makes rate drops of up to four draws, and a zero size or strength bound saves one:
    // 10 drops with size 0 make 30. A size bound of 1 still draws. Rain adds one draw for a
    // nonzero rate, while rate 0 draws nothing and drops on the tick.
    const struct {
        int mode, rate, size, strength, draws;
    } kCases[] = {
        {AUTO_STORM, 250, 6, 12, 1000},
        {AUTO_STORM, 10, 0, 12, 30},
        {AUTO_STORM, 10, 1, 12, 40},
        {AUTO_STORM, 10, 0, 0, 20},
        {AUTO_STORM, 0, 6, 12, 0},
        {AUTO_STORM, -3, 6, 12, 0},
        {AUTO_RAIN, 0, 6, 500, 4},
        {AUTO_RAIN, 0, 0, 1, 3},
        {AUTO_RAIN, 1, 6, 500, 5},
        {7, 1, 1, 1, 0},
        {AUTO_OFF, 0, 0, 0, 0},
        // A negative rate is a large unsigned bound: one draw, no drop.
        {AUTO_RAIN, -1, 6, 500, 1},
        {AUTO_RAIN, 40000, 6, 500, 1},
    };
    for (const auto &c : kCases) {
        EXPECT_EQ(DrawsPerTick(c.mode, c.rate, c.size, c.strength), c.draws)
            << "mode " << c.mode << " rate " << c.rate << " size " << c.size << " strength "
            << c.strength;
    }
}

TEST_F(RippleTick, RainWithZeroBoundsDropsSizeZeroStrengthFifty) {
    RunOnFreshThread([] {
        HeadlessSurface s(64, 48);
        RippleSetAuto(&s.r, AUTO_RAIN, 0, 0, 0);
        // The second drop is the one checked: it lands after that tick's step and still holds its
        // full 50, while the first has already spread.
        ASSERT_TRUE(HeadlessRunTicks(2));
        Lcg lcg;
        lcg.Skip(2);  // the first tick's x and y
        UINT x = lcg.Next(63), y = lcg.Next(47);
        EXPECT_EQ(s.Cur((int)x, (int)y), 50);
    });
}

TEST_F(RippleTick, StormDrawsPositionSizeStrengthInThatOrder) {
    RunOnFreshThread([] {
        HeadlessSurface s(64, 48);
        RippleSetAuto(&s.r, AUTO_STORM, 1, 6, 12);
        ASSERT_TRUE(HeadlessRunTicks(1));
        Lcg lcg;
        UINT x = lcg.Next(63), y = lcg.Next(47), uSize = lcg.Next(6), uStrength = lcg.Next(12);
        ASSERT_NE(uStrength, 0u);
        EXPECT_EQ(s.Cur((int)x, (int)y), (LONG)uStrength);  // no 50 added in a storm
        // The draws are 41, 43, 4 and 4, so the radius is 2 and the disc i * i + j * j <= 4 has 13
        // cells.
        int r = (int)uSize >> 1, n = 0, expected = 0;
        for (int j = -r; j <= r; ++j) {
            for (int i = -r; i <= r; ++i) expected += i * i + j * j <= r * r;
        }
        for (LONG i = 0; i < 64 * 48; ++i) n += s.r.pCurHeights[i] == (LONG)uStrength;
        EXPECT_EQ(n, expected);
    });
}

TEST_F(RippleTick, MoverStartsWhereTheGeneratorSaysXFirst) {
    RunOnFreshThread([] {
        HeadlessSurface s(320, 224);
        RippleSetAuto(&s.r, AUTO_MOVER, 4, 2, 180);
        Lcg lcg;
        // The bounds are one less than the sides: 41 % 319 = 41 for x, then 18467 % 223 = 181 for
        // y.
        EXPECT_EQ(s.r.xMover, (LONG)lcg.Next(319));
        EXPECT_EQ(s.r.yMover, (LONG)lcg.Next(223));
        EXPECT_EQ(s.r.vxMover, 4);
        EXPECT_EQ(s.r.vyMover, 4);
    });
}

TEST_F(RippleTick, ModeZeroKeepsParametersInert) {
    RunOnFreshThread([] {
        HeadlessSurface s(64, 48);
        RippleSetAuto(&s.r, AUTO_RAIN, 4, 6, 500);
        // Switching off clears the mode and its flag but ignores the three numbers passed;
        // entering a mode stores them, zeros included.
        RippleSetAuto(&s.r, AUTO_OFF, 9, 9, 9);
        EXPECT_EQ(s.r.nAutoMode, AUTO_OFF);
        EXPECT_FALSE(s.r.dwFlags & RF_AUTO);
        EXPECT_EQ(s.r.nAutoRate, 4);
        EXPECT_EQ(s.r.nAutoSize, 6u);
        EXPECT_EQ(s.r.nAutoStrength, 500u);
        ASSERT_TRUE(HeadlessRunTicks(10));
        EXPECT_EQ(NonZeroCells(s), 0);
        RippleSetAuto(&s.r, AUTO_RAIN, 0, 1, 2);
        EXPECT_EQ(s.r.nAutoRate, 0);
        EXPECT_EQ(s.r.nAutoSize, 1u);
        EXPECT_EQ(s.r.nAutoStrength, 2u);
        EXPECT_TRUE(s.r.dwFlags & RF_AUTO);
    });
}

TEST_F(RippleTick, EachTickPresentsTheFrameItRendered) {
    RunOnFreshThread([] {
        HeadlessSurface s(40, 30);
        RippleDrop(&s.r, 20, 15, 10, 500);
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(HeadlessRunTicks(1));
            std::vector<BYTE> client = ReadClient(s.hwnd, 30, s.r.nStride);
            std::vector<BYTE> frame(s.r.pDstBits, s.r.pDstBits + s.r.nStride * 30);
            for (int y = 0; y < 30; ++y) {
                // Compares 3 bytes for each of the 40 pixels in a row, leaving out whatever the
                // stride adds after them.
                ASSERT_EQ(memcmp(&client[(size_t)(y * s.r.nStride)],
                                 &frame[(size_t)(y * s.r.nStride)], 3 * 40),
                          0)
                    << "row " << y << " tick " << i;
            }
        }
    });
}

TEST_F(RippleTick, TimersFindTheirOwnRecords) {
    RunOnFreshThread([] {
        HeadlessSurface a(20, 20), b(20, 20);
        RippleDrop(&a.r, 10, 10, 4, 300);
        ASSERT_TRUE(HeadlessRunTicks(4));  // both timers run: four ticks in all
        EXPECT_GT(NonZeroCells(a), 5);
        // Only a got a drop, so any height in b would mean that a timer had worked on the other
        // surface's record.
        EXPECT_EQ(NonZeroCells(b), 0);
    });
}

}  // namespace
