// SPDX-License-Identifier: MIT
// One random surface twice: in the engine's record and in the plain port,
// to be advanced side by side and compared byte for byte.
#ifndef PELLUNA_TESTS_RIPPLE_TWIN_H
#define PELLUNA_TESTS_RIPPLE_TWIN_H

#include <limits.h>

#include <string>
#include <vector>

#include "plain_ripple.h"
#include "ripple_pass.h"
#include "surface_fixture.h"

// Heights of one flavour: calm water, still water with a few drops (long
// runs of samples side by side), waves that sample far outside, or any
// 32-bit value (sums wrap).
enum TwinWater { kCalm, kMostlyStill, kSteep, kExtreme };

inline LONG TwinHeight(TwinWater water, uint32_t *pSeed) {
    uint32_t r = TestRand(pSeed);
    switch (water) {
    case kCalm: return (LONG)(r % 41) - 20;
    case kMostlyStill: return r % 64 ? 0 : (LONG)(r >> 8) % 9 - 4;
    case kSteep: return (LONG)(r % 4001) - 2000;
    default: break;
    }
    const LONG kEdges[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};
    return (r & 3) ? (LONG)r : kEdges[(r >> 2) % 7];
}

struct Twin {
    SurfaceFixture f;
    PlainRipple plain;
    Twin(LONG w, LONG h, bool bWide, TwinWater water, uint32_t seed)
        : f(w, h, RF_ACTIVE | (bWide ? RF_WIDE : 0u)), plain(w, h, bWide) {
        for (auto &b : f.src) b = (BYTE)TestRand(&seed);
        for (auto &b : f.dst) b = (BYTE)TestRand(&seed);
        for (auto &v : f.cur) v = TwinHeight(water, &seed);
        for (auto &v : f.old) v = TwinHeight(water, &seed);
        f.PictureReady();
        plain.src = f.src;
        plain.dst = f.dst;
        plain.cur.assign(f.cur.begin(), f.cur.end());
        plain.old.assign(f.old.begin(), f.old.end());
    }
    // One tick on both sides: the engine's fused pass, the port's step and render.
    void Tick() {
        RippleStepRender(&f.r);
        PlainStep(&plain);
        PlainRender(&plain);
    }
    // "" when both hold the same heights and frame, else what differs.
    std::string Difference() const {
        size_t n = f.cur.size();
        if (std::vector<int32_t>(f.r.pCurHeights, f.r.pCurHeights + n) != plain.cur) {
            return "current heights";
        }
        if (std::vector<int32_t>(f.r.pOldHeights, f.r.pOldHeights + n) != plain.old) {
            return "previous heights";
        }
        return f.dst == plain.dst ? "" : "frame";
    }
};

struct TwinShape {
    LONG w, h;
};
// Widths around every vector length and its tails; heights down to 3.
const TwinShape kTwinShapes[] = {{3, 3}, {4, 5}, {7, 7}, {18, 9}, {37, 23}, {70, 19}, {129, 40}};

// Calls check(what, twin) after each of three fused ticks, a lone step and
// a lone render, for every shape, both kernels and every water.
template <typename Check>
void ForEachTwinRun(const std::string &sSet, Check check) {
    for (const TwinShape &s : kTwinShapes) {
        for (int wide = 0; wide < 2; ++wide) {
            for (TwinWater water : {kCalm, kMostlyStill, kSteep, kExtreme}) {
                std::string what = sSet + " " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                                   (wide ? " wide" : " normal") + " water " +
                                   std::to_string((int)water);
                Twin t(s.w, s.h, wide != 0, water, (uint32_t)(s.w * 131 + s.h + water));
                for (int tick = 0; tick < 3; ++tick) {
                    t.Tick();
                    check(what + " tick " + std::to_string(tick), t);
                }
                RippleStep(&t.f.r);
                PlainStep(&t.plain);
                check(what + " step", t);
                RippleRender(&t.f.r);
                PlainRender(&t.plain);
                check(what + " render", t);
            }
        }
    }
}

#endif  // PELLUNA_TESTS_RIPPLE_TWIN_H
