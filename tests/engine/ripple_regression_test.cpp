// SPDX-License-Identifier: MIT
// A long scripted run (rain, clicks, storm, mover, off) digested frame by
// frame: any change to a single presented pixel changes the digest. Run with
// PELLUNA_UPDATE_GOLDEN=1 to store new digests after an intended change.
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "headless_surface.h"

namespace {

// Plays a fixed script against a 320 x 224 surface and condenses its frames into one number.
// RunScript hashes the client pixels at each tick, then lets Script make that tick's inputs;
// CheckAgainstGolden hashes the list of digests and compares the result with the stored one. The
// single digests and the last frame serve to explain a mismatch. All this needs a repeatable run,
// so each run gets a new thread and a HeadlessReset.
uint64_t Fnv1a(uint64_t h, const BYTE *p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Inputs made between ticks, as the shell would.
void Script(RIPPLE *r, int tick) {
    // Called after the tick's frame has been digested, so an input at tick 20 shows in digest 21
    // at the earliest.
    switch (tick) {
    case 0: RippleSetAuto(r, AUTO_RAIN, 4, 6, 500); break;
    case 20: RippleDrop(r, 160, 112, 10, 500); break;
    case 25: RippleDrop(r, 0, 0, 10, 500); break;
    case 40: RippleDrop(r, 319, 223, 10, 500); break;
    case 41:
        // The centres lie one column apart, so the second drop overwrites the cells the two share.
        RippleDrop(r, 100, 50, 10, 500);
        RippleDrop(r, 101, 50, 10, 500);
        break;
    case 100: RippleSetAuto(r, AUTO_STORM, 250, 6, 12); break;
    case 160: RippleSetAuto(r, AUTO_MOVER, 4, 2, 180); break;
    case 400: RippleSetAuto(r, AUTO_OFF, 0, 0, 0); break;
    case 450: RippleSetAuto(r, AUTO_RAIN, 4, 6, 500); break;
    case 600: RippleSetAuto(r, AUTO_STORM, 250, 6, 12); break;
    default: break;
    }
}

struct SCRIPT_RUN {
    std::vector<uint64_t> digests;  // every presented frame, ticks 0 (start-up) to the end
    std::vector<BYTE> last;         // the last frame, 24-bit rows of 960 bytes
};

SCRIPT_RUN RunScript(BOOL bWide, int nTicks) {
    SCRIPT_RUN run;
    std::vector<uint64_t> &digests = run.digests;
    RunOnFreshThread([&] {
        HeadlessReset(1024, 768);
        HeadlessSurface s(320, 224, bWide);
        // ASSERT macros return from the enclosing void function, here the lambda, so a failure
        // ends the run early and RunScript returns the digests collected so far.
        ASSERT_EQ(s.nInit, 0);
        for (int tick = 0; tick <= nTicks; ++tick) {
            // Tick 0 digests the frame shown at start-up, before any timer tick.
            if (tick > 0) {
                ASSERT_TRUE(HeadlessRunTicks(1));
            }
            std::vector<BYTE> client = ReadClient(s.hwnd, 224, s.r.nStride);
            uint64_t h = 1469598103934665603ull;
            for (int y = 0; y < 224; ++y) h = Fnv1a(h, &client[(size_t)(y * s.r.nStride)], 960);
            digests.push_back(h);
            Script(&s.r, tick);
            if (tick == nTicks) run.last = client;
        }
    });
    return run;
}

// The frame as a binary PPM, for a person to look at.
void SavePpm(const std::string &path, const std::vector<BYTE> &bgr) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n320 224\n255\n";
    // PPM wants red first, so each triple is reversed. Rows of 960 bytes have no padding, which
    // lets the loop run straight through them.
    for (size_t i = 0; i + 2 < bgr.size(); i += 3) out << bgr[i + 2] << bgr[i + 1] << bgr[i];
}

std::string Hex(uint64_t v) {
    // Sixteen digits and the terminator take 17 bytes.
    char buf[20];
    snprintf(buf, sizeof buf, "%016llx", (unsigned long long)v);
    return buf;
}

void CheckAgainstGolden(const char *name, const SCRIPT_RUN &run) {
    const std::vector<uint64_t> &digests = run.digests;
    uint64_t all = 1469598103934665603ull;
    for (uint64_t d : digests) all = Fnv1a(all, (const BYTE *)&d, sizeof d);
    const char *dir = getenv("PELLUNA_TEST_DATA");
    ASSERT_NE(dir, nullptr);
    std::string golden = std::string(dir) + "/" + name + ".digest";
    if (getenv("PELLUNA_UPDATE_GOLDEN")) {
        std::ofstream(golden) << Hex(all) << "\n";
        return;
    }
    // Stays empty when the file cannot be read, which then counts as a mismatch.
    std::string expected;
    std::ifstream(golden) >> expected;
    if (expected != Hex(all)) {
        std::string actual = std::string(name) + ".actual.txt";
        std::ofstream out(actual);
        for (size_t i = 0; i < digests.size(); ++i) out << i << " " << Hex(digests[i]) << "\n";
        std::string frame = std::string(name) + ".actual-last-frame.ppm";
        SavePpm(frame, run.last);
        ADD_FAILURE() << name << ": digest " << Hex(all) << ", expected " << expected << " (from "
                      << golden << "); per-frame digests in " << actual << ", last frame in "
                      << frame;
    }
}

TEST(RippleRegression, LongScriptedRunNormalKernel) {
    CheckAgainstGolden("scripted_run_normal", RunScript(FALSE, 700));
}

// Stops after 300 ticks, in the mover phase, so the script's entries from tick 400 on run only
// with the normal kernel.
TEST(RippleRegression, LongScriptedRunWideKernel) {
    CheckAgainstGolden("scripted_run_wide", RunScript(TRUE, 300));
}

}  // namespace
