// SPDX-License-Identifier: MIT
// Drops: disc shape, clipping, wide mode, any argument values.
#include <limits.h>

#include <gtest/gtest.h>

#include "ripple_drop.h"
#include "surface_fixture.h"

namespace {

// Checks which cells RippleDrop writes by counting them on a map prefilled with a sentinel, and
// compares its map with one painted from RippleDropSpans. The expected counts follow a filled disc
// of radius size / 2 clipped to the map, with fewer rows under RF_WIDE and nothing for negative
// sizes. Further tests cover overwriting, the RF_ACTIVE flag, which is set even when no cell
// changes, and a sink that receives drops in place of the map.
const LONG kSentinel = -12345;

// Drops on a map filled with a sentinel; returns how many cells got nStrength
// and checks that every other cell kept the sentinel.
int CellsSet(LONG w, LONG h, DWORD flags, int x, int y, int size, int strength = 500) {
    SurfaceFixture f(w, h, flags);
    // strength has to differ from the sentinel, or untouched cells would count as written.
    for (auto &v : f.cur) v = kSentinel;
    RippleDrop(&f.r, x, y, size, strength);
    EXPECT_TRUE(f.r.dwFlags & RF_ACTIVE);
    int n = 0;
    for (LONG v : f.cur) {
        if (v == strength)
            ++n;
        else
            EXPECT_EQ(v, kSentinel);
    }
    return n;
}

TEST(RippleDrop, CellCountsByShapeAndPlace) {
    // Size 10 means radius 5, a disc of 81 cells, and 11 gives the same radius. At a corner one
    // quarter with both axes remains, 26 cells. Centred on column -5 only the disc's tip touches
    // the map; centred on row 102, rows 97 to 99 keep 1 + 7 + 9 = 17. Size 0 sets one cell and -1
    // none, although -1 / 2 is 0 in C.
    const struct {
        LONG w, h;
        DWORD flags;
        int x, y, size, cells;
    } kCases[] = {
        {100, 100, 0, 50, 50, 0, 1},         {100, 100, 0, 50, 50, 1, 1},
        {100, 100, 0, 50, 50, 2, 5},         {100, 100, 0, 50, 50, 5, 13},
        {100, 100, 0, 50, 50, 10, 81},       {100, 100, 0, 50, 50, 11, 81},
        {100, 100, RF_WIDE, 50, 50, 10, 47}, {320, 224, 0, 0, 0, 10, 26},
        {320, 224, 0, 319, 223, 10, 26},     {320, 224, 0, 65535, 65535, 10, 0},
        {100, 100, 0, 50, 50, -1, 0},        {100, 100, 0, 50, 50, -10, 0},
        {100, 100, 0, -5, 50, 10, 1},        {100, 100, 0, -6, 50, 10, 0},
        {100, 100, 0, 50, 102, 10, 17},      {3, 3, 0, 1, 1, 2, 5},
    };
    for (const auto &c : kCases) {
        EXPECT_EQ(CellsSet(c.w, c.h, c.flags | RF_ACTIVE, c.x, c.y, c.size), c.cells)
            << c.w << "x" << c.h << " at (" << c.x << "," << c.y << ") size " << c.size
            << (c.flags & RF_WIDE ? " wide" : "");
    }
}

TEST(RippleDrop, ExtremeArgumentsStayInsideTheMap) {
    // A radius of INT_MAX / 2 around (0, 0) covers all 35 cells but cannot reach the map from
    // INT_MIN. At INT_MAX a sum such as x + radius no longer fits an int.
    const struct {
        int x, y, size, cells;
    } kCases[] = {
        {INT_MAX, INT_MAX, INT_MAX, 0},
        {INT_MIN, INT_MIN, INT_MAX, 0},
        {INT_MIN, 0, INT_MIN, 0},
        {0, 0, INT_MAX, 7 * 5},
        {INT_MAX, 2, 10, 0},
        {3, INT_MIN, 10, 0},
        {3, 2, INT_MIN, 0},
    };
    for (const auto &c : kCases) {
        EXPECT_EQ(CellsSet(7, 5, RF_ACTIVE, c.x, c.y, c.size), c.cells)
            << "(" << c.x << "," << c.y << ") size " << c.size;
        EXPECT_EQ(CellsSet(7, 5, RF_ACTIVE | RF_WIDE, c.x, c.y, c.size), c.cells);
    }
}

TEST(RippleDrop, ReplacesInsteadOfAdding) {
    SurfaceFixture f(20, 20);
    RippleDrop(&f.r, 10, 10, 4, 300);
    RippleDrop(&f.r, 10, 10, 4, -70);
    // Adding would leave 230 here. Column 12 is the last one that radius 2 reaches.
    EXPECT_EQ(f.Cur(10, 10), -70);
    EXPECT_EQ(f.Cur(12, 10), -70);
}

TEST(RippleDrop, SetsActiveEvenWhenNothingIsWritten) {
    SurfaceFixture f(20, 20, 0);
    RippleDrop(&f.r, -100, -100, 2, 1);
    EXPECT_EQ(f.r.dwFlags, RF_ACTIVE);
    RIPPLE zero = {};
    RippleDrop(&zero, 0, 0, 10, 500);  // no map at all
    EXPECT_EQ(zero.dwFlags, RF_ACTIVE);
}

TEST(RippleDrop, WideModeCutsTheDiscToHalfItsRows) {
    SurfaceFixture f(30, 30, RF_ACTIVE | RF_WIDE);
    RippleDrop(&f.r, 15, 15, 10, 9);
    for (LONG y = 0; y < 30; ++y) {
        int n = 0;
        for (LONG x = 0; x < 30; ++x) n += f.Cur(x, y) == 9;
        // The half-width is 5 on the centre row and 4 on the two rows either side (25 - 4 = 21,
        // whose root rounds down to 4), giving 11 and 9 cells. A full disc would span rows 10 to
        // 20.
        int expected = (y < 13 || y > 17) ? 0 : y == 15 ? 11 : 9;
        EXPECT_EQ(n, expected) << "row " << y;
    }
}

// The runs of RippleDropSpans, painted in order, give the same map as
// RippleDrop, for every shape, clip and extreme argument.
TEST(RippleDrop, SpansPaintTheSameCells) {
    const struct {
        LONG w, h;
        int x, y, size;
    } kCases[] = {
        {100, 100, 50, 50, 10},
        {100, 100, 50, 50, 11},
        {100, 100, 50, 50, 0},
        {100, 100, 50, 50, -7},
        {320, 224, 0, 0, 10},
        {320, 224, 319, 223, 40},
        {100, 100, -5, 50, 10},
        {100, 100, 50, 102, 10},
        {3, 3, 1, 1, 2},
        {7, 5, 0, 0, INT_MAX},
        {7, 5, INT_MIN, 0, INT_MAX},
        {7, 5, 3, 2, INT_MIN},
        {7, 5, INT_MAX, INT_MAX, INT_MAX},
        {64, 9, 30, 4, 1000000},
    };
    for (DWORD wide : {0u, (DWORD)RF_WIDE}) {
        for (const auto &c : kCases) {
            SurfaceFixture a(c.w, c.h, RF_ACTIVE | wide), b(c.w, c.h, RF_ACTIVE | wide);
            RippleDrop(&a.r, c.x, c.y, c.size, -3);
            // Room for one run per map row, passed on as the capacity.
            std::vector<RIPPLE_SPAN> spans((size_t)c.h);
            LONG n = RippleDropSpans(&b.r, c.x, c.y, c.size, -3, spans.data(), c.h);
            for (LONG k = 0; k < n; ++k) {
                // Runs include both ends, so a single cell has xLeft equal to xRight.
                ASSERT_LE(spans[k].xLeft, spans[k].xRight);
                for (LONG i = spans[k].xLeft; i <= spans[k].xRight; ++i)
                    b.Cur(i, spans[k].y) = spans[k].nStrength;
            }
            EXPECT_EQ(a.CurMap(), b.CurMap()) << c.w << "x" << c.h << " at (" << c.x << "," << c.y
                                              << ") size " << c.size << (wide ? " wide" : "");
        }
    }
}

// With a sink the map stays as it was and the sink gets the drop as called.
TEST(RippleDrop, SinkTakesTheDropInsteadOfTheMap) {
    struct CALL {
        int n, x, y, size, strength;
    } call = {};
    // Captures nothing, so it can serve as a plain function pointer; the record travels through
    // pContext.
    auto sink = [](void *pContext, int x, int y, int size, int strength) {
        CALL *c = (CALL *)pContext;
        *c = CALL{c->n + 1, x, y, size, strength};
    };
    SurfaceFixture f(20, 20, 0);
    RippleSetDropSink(&f.r, sink, &call);
    RippleDrop(&f.r, 10, 11, 4, 300);
    EXPECT_EQ(call.n, 1);
    EXPECT_EQ(call.x + call.y + call.size + call.strength, 10 + 11 + 4 + 300);
    EXPECT_EQ(f.CurMap(), std::vector<LONG>(400, 0));
    EXPECT_EQ(f.r.dwFlags, RF_ACTIVE);
    // A NULL sink hands drops back to the map.
    RippleSetDropSink(&f.r, NULL, NULL);
    RippleDrop(&f.r, 10, 11, 4, 300);
    EXPECT_EQ(f.Cur(10, 11), 300);
}

}  // namespace
