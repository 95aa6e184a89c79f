// SPDX-License-Identifier: MIT
// Mouse and keys through the demonstration's window procedure, and the ways
// the program ends, each a whole WinMain run on the headless platform.
#include <gtest/gtest.h>

#include "shell_run.h"

namespace {

// Posts mouse and key input from one step of a run and looks at the outcome in a later one,
// because a posted message is handled only after the step returns to the message loop. The steps
// copy what they see of g_Ripple and the window into locals, since the surface is gone once
// RunShell returns. The expectations then compare those copies. The parameterised test at the end
// runs the same shell once for each way of closing it and checks that nothing is left alive.
const int kPicW = 320;
const int kPicH = 224;
const int kStride = kPicW * 3;

// Copies the cells, not the pointer, so the result outlives the surface. Call it only from a step,
// while pCurHeights is still allocated.
std::vector<LONG> Heights(const RIPPLE &r) {
    return std::vector<LONG>(r.pCurHeights, r.pCurHeights + (size_t)r.nWidth * (size_t)r.nHeight);
}

// An empty map also counts as all zero.
bool AllZero(const std::vector<LONG> &v) {
    for (LONG h : v)
        if (h != 0) return false;
    return true;
}

TEST(ShellInput, LeftClickOnTheFirstPixelSetsTheQuarterDiscInTheMap) {
    SHELL_RUN run;
    std::vector<LONG> before, after;
    // Starts at a value the test rejects, so a step that never ran cannot pass for tick 0.
    unsigned nTicks = 99;
    run.steps = {[&](HWND hwnd) {
                     before = Heights(g_Ripple);
                     // The click keeps the queue from running dry, so it is handled before the
                     // clock moves and the next step still sees tick 0.
                     HeadlessPostMouse(hwnd, WM_LBUTTONDOWN, 0, 0);
                 },
                 [&](HWND) {
                     nTicks = HeadlessTicks();
                     after = Heights(g_Ripple);
                 },
                 PressKey(VK_ESCAPE)};
    RunShell(&run);

    ASSERT_EQ(after.size(), (size_t)(kPicW * kPicH));
    EXPECT_TRUE(AllZero(before));
    EXPECT_EQ(nTicks, 0u) << "the drop must be seen before any step spreads it";
    int nSet = 0;
    for (int y = 0; y < kPicH; ++y) {
        for (int x = 0; x < kPicW; ++x) {
            LONG h = after[(size_t)(y * kPicW + x)];
            if (h == 0) continue;
            EXPECT_EQ(h, 500) << "at " << x << "," << y;
            EXPECT_TRUE(x <= 5 && y <= 5) << "cell " << x << "," << y << " is outside the disc";
            ++nSet;
        }
    }
    // A quarter disc of radius 5 holds the cells with x * x + y * y <= 25: rows 0 to 5 give 6 + 5
    // + 5 + 5 + 4 + 1 = 26.
    EXPECT_EQ(nSet, 26);
    EXPECT_EQ(run.nExitCode, 0);
}

typedef struct tagAUTO_STATE {
    LONG nMode, nRate;
    DWORD nSize, nStrength;
    bool bAuto;
} AUTO_STATE;

// Lets EXPECT_EQ compare whole vectors of states; the stream operator below makes a mismatch
// readable.
bool operator==(const AUTO_STATE &a, const AUTO_STATE &b) {
    return a.nMode == b.nMode && a.nRate == b.nRate && a.nSize == b.nSize &&
           a.nStrength == b.nStrength && a.bAuto == b.bAuto;
}

std::ostream &operator<<(std::ostream &os, const AUTO_STATE &s) {
    return os << "{mode " << s.nMode << ", rate " << s.nRate << ", size " << s.nSize
              << ", strength " << s.nStrength << (s.bAuto ? ", auto}" : ", not auto}");
}

AUTO_STATE AutoOf(const RIPPLE &r) {
    // Reduces the flag to a bool, so other bits in dwFlags do not affect the comparison.
    return {r.nAutoMode, r.nAutoRate, r.nAutoSize, r.nAutoStrength, (r.dwFlags & RF_AUTO) != 0};
}

TEST(ShellInput, RightClicksFromStartUpGiveStormMoverOffRain) {
    SHELL_RUN run;
    std::vector<AUTO_STATE> seen;
    ShellStep click = [](HWND hwnd) { HeadlessPostMouse(hwnd, WM_RBUTTONDOWN, 100, 50); };
    ShellStep note = [&](HWND) { seen.push_back(AutoOf(g_Ripple)); };
    // Notes first, then clicks: entry i of seen is the state after i clicks. Five notes around
    // four clicks cover the full cycle back to rain.
    ShellStep noteAndClick = [&](HWND hwnd) {
        note(hwnd);
        click(hwnd);
    };
    run.steps = {noteAndClick, noteAndClick, noteAndClick, noteAndClick, note, PressKey(VK_ESCAPE)};
    RunShell(&run);

    // Off keeps the previous preset's numbers; only the mode and the bit change.
    const std::vector<AUTO_STATE> want = {
        {AUTO_RAIN, 4, 6, 500, true}, {AUTO_STORM, 250, 6, 12, true}, {AUTO_MOVER, 4, 2, 180, true},
        {AUTO_OFF, 4, 2, 180, false}, {AUTO_RAIN, 4, 6, 500, true},
    };
    EXPECT_EQ(seen, want);
    EXPECT_EQ(run.nExitCode, 0);
}

TEST(ShellInput, KeysOtherThanEscapeDoNothing) {
    SHELL_RUN run;
    RIPPLE r0 = {}, r1 = {};
    std::vector<BYTE> shown0, shown1;
    BOOL bAlive = FALSE;
    bool bStill = false;
    unsigned nTicks = 99;
    run.steps = {
        [&](HWND hwnd) {
            // Copies handles and pointers, not the cells behind them, so the heights are checked
            // separately inside the second step.
            r0 = g_Ripple;
            shown0 = ReadClient(hwnd, kPicH, kStride);
            // F4 goes without Alt here; with Alt it is one of the endings below. Return is sent
            // both ways.
            for (UINT vk : {(UINT)VK_RETURN, (UINT)VK_SPACE, (UINT)'A', (UINT)VK_F4, (UINT)VK_MENU})
                HeadlessPostKey(hwnd, vk, FALSE);
            HeadlessPostKey(hwnd, VK_RETURN, TRUE);
        },
        [&](HWND hwnd) {
            nTicks = HeadlessTicks();
            bAlive = IsWindow(hwnd);
            r1 = g_Ripple;
            bStill = AllZero(Heights(g_Ripple));
            shown1 = ReadClient(hwnd, kPicH, kStride);
        },
        PressKey(VK_ESCAPE)};
    unsigned nBoxes = 99;
    run.finish = [&] { nBoxes = HeadlessMessageBoxes(NULL); };
    RunShell(&run);

    EXPECT_EQ(nTicks, 0u);
    EXPECT_TRUE(bAlive);
    EXPECT_EQ(AutoOf(r1), AutoOf(r0));
    EXPECT_EQ(r1.dwFlags, r0.dwFlags);
    // The same memory DC before and after shows that no key had the surface rebuilt.
    EXPECT_EQ(r1.hdcMem, r0.hdcMem);
    EXPECT_TRUE(bStill) << "a key made a drop";
    EXPECT_TRUE(shown1 == shown0);
    EXPECT_EQ(nBoxes, 0u);
    // A key that closed the window would have ended the loop before the third step.
    EXPECT_EQ(run.nStepsRun, 3u);
    EXPECT_EQ(run.nExitCode, 0);
}

typedef struct tagENDING {
    const char *pszName;
    // Makes the step when the test asks for it. A plain function pointer is enough because the
    // lambdas in the table capture nothing.
    ShellStep (*pfnStep)(void);
} ENDING;

const ENDING kEndings[] = {
    {"Escape", [] { return PressKey(VK_ESCAPE); }},
    {"CloseCommand", [] { return PostClose(); }},
    {"AltF4", [] { return PressKey(VK_F4, TRUE); }},
};

// Found by GoogleTest through the argument's type, so a failure shows the name instead of raw
// bytes.
void PrintTo(const ENDING &e, std::ostream *os) { *os << e.pszName; }

class ShellEnding : public ::testing::TestWithParam<ENDING> {};

TEST_P(ShellEnding, FreesTheSurfaceAndReturnsZero) {
    SHELL_RUN run;
    // Three ticks pass first, so the ending meets a running timer and an animated surface, not a
    // fresh one.
    run.steps = {WaitTick(), WaitTick(), WaitTick(), GetParam().pfnStep()};
    unsigned nTicks = 0, nBoxes = 99;
    // Not NULL at the start, so the later check for NULL passes only if finish really stored a
    // result.
    HWND hwndLeft = (HWND)1;
    run.finish = [&] {
        nTicks = HeadlessTicks();
        nBoxes = HeadlessMessageBoxes(NULL);
        hwndLeft = HeadlessLastWindow();
    };
    RunShell(&run);

    EXPECT_EQ(run.nExitCode, 0);
    EXPECT_FALSE(run.bStalled) << "the window stayed open";
    EXPECT_EQ(run.nStepsRun, run.steps.size());
    EXPECT_GE(nTicks, 3u);
    EXPECT_EQ(hwndLeft, (HWND)NULL);
    EXPECT_EQ(nBoxes, 0u);
    // Nothing of the surface, the picture or the timer is left.
    EXPECT_EQ(run.after.nGdi, run.before.nGdi);
    EXPECT_EQ(run.after.nHeap, run.before.nHeap);
    EXPECT_EQ(run.after.nTimers, 0u);
    EXPECT_EQ(g_Ripple.hdcMem, (HDC)NULL);
    EXPECT_EQ(g_Ripple.hbmFrame, (HBITMAP)NULL);
    EXPECT_EQ(g_Ripple.pCurHeights, (LONG *)NULL);
}

INSTANTIATE_TEST_SUITE_P(Ways, ShellEnding, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<ENDING> &i) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, hence "AltF4" without a plus sign.
                             return std::string(i.param.pszName);
                         });

}  // namespace
