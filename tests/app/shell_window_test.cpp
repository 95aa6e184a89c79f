// SPDX-License-Identifier: MIT
// The demonstration's window: placement, first frame, and the start-up
// failures, each a whole WinMain run on the headless platform.
#include <gtest/gtest.h>
#include <string.h>

#include "shell_run.h"

namespace {

// Runs WinMain under different screens and planned failures and checks what the window and the
// platform look like. Where a window should exist, steps look at it while the message loop is
// alive and Escape then ends the run. Where start-up should fail, no step may run, so finish
// gathers the evidence after WinMain has returned. The expectations follow RunShell and work on
// the copies taken during the run.
const char kTitle[] = "Pelluna\xCC\xD8\xD0\xA7";
const char kCaption[] = "Pelluna\xCC\xD8\xD0\xA7\xD1\xDD\xCA\xBE";
const int kPicW = 320;
const int kPicH = 224;
const int kStride = kPicW * 3;

typedef struct tagPLACEMENT_CASE {
    int cxScreen, cyScreen;
    int x, y;  // expected outer top-left
} PLACEMENT_CASE;

// Gives GoogleTest a readable form of the parameter for its failure messages.
void PrintTo(const PLACEMENT_CASE &c, std::ostream *os) {
    *os << c.cxScreen << "x" << c.cyScreen << " screen";
}

class ShellPlacement : public ::testing::TestWithParam<PLACEMENT_CASE> {};

TEST_P(ShellPlacement, CentredTopmostVisibleAndSizedToThePicture) {
    const PLACEMENT_CASE &c = GetParam();
    SHELL_RUN run;
    run.cxScreen = c.cxScreen;
    run.cyScreen = c.cyScreen;
    HEADLESS_WINDOW_INFO info = {};
    BOOL bGotInfo = FALSE;
    UINT uPeriod = 0;
    run.steps = {[&](HWND hwnd) {
                     bGotInfo = HeadlessGetWindowInfo(hwnd, &info);
                     // The timer is looked up by its id, which is the address of g_Ripple. A
                     // period left at 0 would mean that no such timer was found.
                     uPeriod = HeadlessTimerPeriod(hwnd, (UINT_PTR)&g_Ripple);
                 },
                 PressKey(VK_ESCAPE)};
    RunShell(&run);

    ASSERT_TRUE(bGotInfo);
    // The expected corner centres the picture, not the slightly larger window: (1024 - 320) / 2 =
    // 352 and (768 - 224) / 2 = 272.
    EXPECT_EQ(info.rcWindow.left, c.x);
    EXPECT_EQ(info.rcWindow.top, c.y);
    // The outer window is larger by a border of one pixel on each side: 322 x 226 around a client
    // area of 320 x 224.
    EXPECT_EQ(info.rcWindow.right - info.rcWindow.left, kPicW + 2);
    EXPECT_EQ(info.rcWindow.bottom - info.rcWindow.top, kPicH + 2);
    EXPECT_EQ(info.rcClient.left, 0);
    EXPECT_EQ(info.rcClient.top, 0);
    EXPECT_EQ(info.rcClient.right, kPicW);
    EXPECT_EQ(info.rcClient.bottom, kPicH);
    EXPECT_TRUE(info.bVisible);
    EXPECT_TRUE(info.bTopmost);
    // Masked, because the style may carry further bits, such as WS_VISIBLE.
    EXPECT_EQ(info.dwStyle & WS_POPUPWINDOW, (DWORD)WS_POPUPWINDOW);
    EXPECT_STREQ(info.szTitle, kTitle);
    EXPECT_STREQ(info.szClass, "Pelluna");
    // Redrawn when resized; no CS_DBLCLKS, so a double click is two presses.
    EXPECT_EQ(info.uClassStyle, (UINT)(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(uPeriod, 30u);
    EXPECT_EQ(run.nExitCode, 0);
}

// The halving truncates toward zero: -21 / 2 is -10, -19 / 2 is -9, -1 / 2 is 0.
INSTANTIATE_TEST_SUITE_P(
    Screens, ShellPlacement,
    ::testing::Values(PLACEMENT_CASE{1024, 768, 352, 272}, PLACEMENT_CASE{300, 768, -10, 272},
                      PLACEMENT_CASE{301, 768, -9, 272}, PLACEMENT_CASE{1024, 223, 352, 0}),
    [](const ::testing::TestParamInfo<PLACEMENT_CASE> &i) {
        // Only the screen size goes into the name, so two cases with the same screen would clash.
        return std::to_string(i.param.cxScreen) + "x" + std::to_string(i.param.cyScreen);
    });

// Compares the outermost ring of pixels, one pixel wide. Both buffers must hold kStride * kPicH
// bytes; the sizes are not checked here.
bool SameRing(const std::vector<BYTE> &a, const std::vector<BYTE> &b) {
    for (int y = 0; y < kPicH; ++y) {
        for (int x = 0; x < kPicW; ++x) {
            if (x != 0 && y != 0 && x != kPicW - 1 && y != kPicH - 1) continue;
            size_t i = (size_t)(y * kStride + 3 * x);
            if (memcmp(&a[i], &b[i], 3) != 0) return false;
        }
    }
    return true;
}

// Copies the engine's output while the surface is alive. With a stride of 960 the rows have no
// padding, so the result can be compared directly with ReadClient's.
std::vector<BYTE> FrameOf(const RIPPLE &r) {
    return std::vector<BYTE>(r.pDstBits, r.pDstBits + (size_t)r.nStride * (size_t)r.nHeight);
}

TEST(ShellStartUp, ShowsTheEnginesFirstFrameWithThePictureAsBorder) {
    PICTURE pic = LoadVeskFile();
    // Also catches a file that could not be loaded, since LoadVeskFile then returns zero sizes.
    ASSERT_EQ(pic.w, kPicW);
    ASSERT_EQ(pic.h, kPicH);
    SHELL_RUN run;
    std::vector<BYTE> shown, first, ticked, frame3;
    unsigned nTicksAtStart = 99;
    run.steps = {[&](HWND hwnd) {
                     nTicksAtStart = HeadlessTicks();
                     // The window and the engine's frame are read in the same step, so no tick can
                     // come between them.
                     shown = ReadClient(hwnd, kPicH, kStride);
                     first = FrameOf(g_Ripple);
                 },
                 WaitTick(), WaitTick(),
                 [&](HWND hwnd) {
                     // The first step runs at tick 0 and the clock moves one tick each time the
                     // loop runs dry, so this fourth step sees the frame of tick 3.
                     ticked = ReadClient(hwnd, kPicH, kStride);
                     frame3 = FrameOf(g_Ripple);
                 },
                 PressKey(VK_ESCAPE)};
    RunShell(&run);

    EXPECT_EQ(nTicksAtStart, 0u);
    // Must stop the test on a failed read, because SameRing would index an empty vector.
    ASSERT_EQ(shown.size(), (size_t)(kStride * kPicH));
    EXPECT_TRUE(shown == first) << "the window does not show the first frame";
    EXPECT_TRUE(SameRing(shown, pic.bgr)) << "the border ring is not vesk.bmp";
    EXPECT_FALSE(shown == pic.bgr) << "the inner pixels should be the smoothed picture";
    // Every tick presents its frame.
    EXPECT_TRUE(ticked == frame3);
    EXPECT_TRUE(SameRing(ticked, pic.bgr));
    EXPECT_EQ(run.nExitCode, 0);
}

TEST(ShellStartUp, StartsTheRain) {
    SHELL_RUN run;
    // Only plain numbers of this copy are used after the run; its pointers refer to memory that
    // has been freed by then.
    RIPPLE seen = {};
    run.steps = {[&](HWND) { seen = g_Ripple; }, PressKey(VK_ESCAPE)};
    RunShell(&run);
    EXPECT_EQ(seen.nAutoMode, AUTO_RAIN);
    EXPECT_EQ(seen.nAutoRate, 4);
    EXPECT_EQ(seen.nAutoSize, 6u);
    EXPECT_EQ(seen.nAutoStrength, 500u);
    EXPECT_EQ(seen.nWidth, kPicW);
    EXPECT_EQ(seen.nHeight, kPicH);
    EXPECT_EQ(seen.dwFlags & RF_WIDE, 0u);
}

TEST(ShellStartUp, FailedRegistrationShowsOneErrorBoxAndReturnsZero) {
    SHELL_RUN run;
    // Planned in setup because RunShell resets the platform first, which would undo anything
    // planned before the call.
    run.setup = [] { HeadlessFailRegisterClass(TRUE); };
    HEADLESS_MESSAGE_BOX box = {};
    unsigned nBoxes = 0;
    HWND hwndLeft = (HWND)1;
    // Does nothing, but gives nStepsRun something to count: with no steps at all it would stay 0
    // even if a message loop ran.
    run.steps = {[](HWND) {}};
    run.finish = [&] {
        nBoxes = HeadlessMessageBoxes(&box);
        hwndLeft = HeadlessLastWindow();
    };
    RunShell(&run);

    EXPECT_EQ(run.nExitCode, 0);
    ASSERT_EQ(nBoxes, 1u);
    EXPECT_STREQ(box.szText, "RegisterClass function failed!");
    EXPECT_STREQ(box.szCaption, kCaption);
    EXPECT_EQ(box.uType, (UINT)(MB_ICONERROR | MB_OK));
    // No window exists yet when registration fails, so the box has no owner.
    EXPECT_EQ(box.hwndOwner, (HWND)NULL);
    EXPECT_EQ(hwndLeft, (HWND)NULL);
    EXPECT_EQ(run.nStepsRun, 0u) << "no message loop should run";
}

typedef struct tagBUILD_FAILURE {
    const char *pszName;
    void (*pfnSetup)(void);
} BUILD_FAILURE;

// A picture too small for the water: 2 x 3 pixels, rows of 8 bytes.
const BYTE kTiny[3 * 8] = {};

// Each row makes start-up fail at a different point: the picture itself, one of five heap
// allocations, or the memory DC. The later the failure, the more has to be undone; with
// "FourthHeapBlock", three blocks have already been granted.
const BUILD_FAILURE kBuildFailures[] = {
    {"MissingPicture", [] { HeadlessSetBitmapResource("VESK", 0, 0, NULL, 0); }},
    {"PictureTwoPixelsWide", [] { HeadlessSetBitmapResource("VESK", 2, 3, kTiny, 8); }},
    {"FirstHeapBlock", [] { HeadlessFailHeapAlloc(1); }},
    {"SecondHeapBlock", [] { HeadlessFailHeapAlloc(2); }},
    {"ThirdHeapBlock", [] { HeadlessFailHeapAlloc(3); }},
    {"FourthHeapBlock", [] { HeadlessFailHeapAlloc(4); }},
    {"FifthHeapBlock", [] { HeadlessFailHeapAlloc(5); }},
    {"MemoryDC", [] { HeadlessFailCreateCompatibleDC(1); }},
};

// Prints the case by name; the function pointer would say nothing in a failure message.
void PrintTo(const BUILD_FAILURE &f, std::ostream *os) { *os << f.pszName; }

class ShellBuildFailure : public ::testing::TestWithParam<BUILD_FAILURE> {};

TEST_P(ShellBuildFailure, DestroysTheWindowSilentlyAndReturnsZero) {
    const BUILD_FAILURE &f = GetParam();
    SHELL_RUN run;
    run.setup = f.pfnSetup;
    // The loop must end by itself; any idle call is a step that should not run.
    run.steps = {PostClose()};
    // The checks below expect 0, so a start value of 99 shows whether finish ran.
    unsigned nBoxes = 99, nTicks = 99;
    HWND hwndLeft = (HWND)1;
    run.finish = [&] {
        nBoxes = HeadlessMessageBoxes(NULL);
        nTicks = HeadlessTicks();
        hwndLeft = HeadlessLastWindow();
    };
    RunShell(&run);

    EXPECT_EQ(run.nExitCode, 0);
    EXPECT_FALSE(run.bStalled);
    EXPECT_EQ(run.nStepsRun, 0u) << "the window outlived its creation";
    EXPECT_EQ(hwndLeft, (HWND)NULL);
    EXPECT_EQ(nBoxes, 0u);
    EXPECT_EQ(nTicks, 0u);
    // Compared with the count before WinMain, not with 0, since blocks that were alive earlier are
    // not this run's to free. Timers must be at 0 outright.
    EXPECT_EQ(run.after.nHeap, run.before.nHeap);
    EXPECT_EQ(run.after.nTimers, 0u);
    EXPECT_EQ(run.after.nGdi, run.before.nGdi);  // the picture is deleted too
}

INSTANTIATE_TEST_SUITE_P(Causes, ShellBuildFailure, ::testing::ValuesIn(kBuildFailures),
                         [](const ::testing::TestParamInfo<BUILD_FAILURE> &i) {
                             // The name becomes part of the test's name, so rows of the table need
                             // distinct names made of letters, digits or underscores.
                             return std::string(i.param.pszName);
                         });

}  // namespace
