// SPDX-License-Identifier: MIT
// Timers on the headless virtual clock.
#include "platform_fixture.h"

namespace {

// Runs timers on the virtual clock and compares the id and time of each callback with the expected
// schedule. HeadlessRunTicks drives the clock, and the callbacks append to g_calls, which is
// global because a timer callback gets no user pointer. The fixture clears it for each test and
// makes a hidden window to own the timers.
struct TICK {
    UINT_PTR id;
    DWORD dwTime;
};
std::vector<TICK> g_calls;

VOID CALLBACK Record(HWND, UINT uMsg, UINT_PTR id, DWORD dwTime) {
    EXPECT_EQ((UINT)WM_TIMER, uMsg);
    g_calls.push_back(TICK{id, dwTime});
}

class Timers : public PlatformTest {
protected:
    void SetUp() override {
        // The base reset comes first, so that the window is made on the clean platform.
        PlatformTest::SetUp();
        g_calls.clear();
        hwnd_ = MakeWindow(WS_POPUP, 0, 0, 4, 4);
    }
    HWND hwnd_ = NULL;
};

TEST_F(Timers, AThousandTicksRunOnTheVirtualClock) {
    ASSERT_NE(0u, SetTimer(hwnd_, 42, 30, Record));
    EXPECT_TRUE(HeadlessRunTicks(1000));
    ASSERT_EQ(1000u, g_calls.size());
    EXPECT_EQ(1000u, HeadlessTicks());
    EXPECT_EQ(30u, g_calls.front().dwTime);
    // The clock moves only from one due time to the next: 1000 ticks of 30 ms end at 30000.
    EXPECT_EQ(30000u, g_calls.back().dwTime);
    EXPECT_EQ(42u, g_calls.back().id);
    EXPECT_EQ(30000u, GetTickCount());
}

TEST_F(Timers, TimersInterleaveByDueTime) {
    SetTimer(hwnd_, 1, 30, Record);
    SetTimer(hwnd_, 2, 50, Record);
    SetTimer(hwnd_, 3, 0, Record);  // clamped to 10
    EXPECT_TRUE(HeadlessRunTicks(8));
    std::vector<std::pair<UINT_PTR, DWORD>> got;
    for (const TICK &t : g_calls) got.push_back({t.id, t.dwTime});
    // Ticks count callbacks, not time. In the ties at 30 and 50 the timer set earlier goes first;
    // at 60 timer 1 takes the eighth tick, so timer 3 is not seen there.
    std::vector<std::pair<UINT_PTR, DWORD>> want = {{3, 10}, {3, 20}, {1, 30}, {3, 30},
                                                    {3, 40}, {2, 50}, {3, 50}, {1, 60}};
    EXPECT_EQ(want, got);
    EXPECT_EQ(3u, HeadlessLiveTimers());
}

TEST_F(Timers, KillTimerStopsIt) {
    SetTimer(hwnd_, 5, 30, Record);
    EXPECT_TRUE(HeadlessRunTicks(2));
    EXPECT_TRUE(KillTimer(hwnd_, 5));
    EXPECT_FALSE(KillTimer(hwnd_, 5));
    EXPECT_FALSE(KillTimer(NULL, 5));
    EXPECT_EQ(0u, HeadlessLiveTimers());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(HeadlessRunTicks(1));  // nothing left to wait for
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(2u, g_calls.size());
}

VOID CALLBACK NeverCalled(HWND, UINT, UINT_PTR, DWORD) { ADD_FAILURE() << "replaced timer ran"; }

// The empty log marks the first call, so timer 7 is replaced just once.
VOID CALLBACK ReplaceSeven(HWND hwnd, UINT, UINT_PTR, DWORD) {
    if (g_calls.empty()) SetTimer(hwnd, 7, 30, Record);  // replaces and restarts
    g_calls.push_back(TICK{1, GetTickCount()});
}

TEST_F(Timers, SettingTheSameIdReplacesAndRestarts) {
    // Timer 1 fires at 50 and 100, the new timer 7 at 80. The old timer 7 was also due at 100,
    // where NeverCalled would fail the test.
    SetTimer(hwnd_, 7, 100, NeverCalled);
    SetTimer(hwnd_, 1, 50, ReplaceSeven);
    EXPECT_TRUE(HeadlessRunTicks(3));
    ASSERT_EQ(3u, g_calls.size());
    EXPECT_EQ(50u, g_calls[0].dwTime);
    EXPECT_EQ(7u, g_calls[1].id);  // restarted at 50, due at 80, before the old 100
    EXPECT_EQ(80u, g_calls[1].dwTime);
    EXPECT_EQ(100u, g_calls[2].dwTime);
    EXPECT_EQ(2u, HeadlessLiveTimers());
}

TEST_F(Timers, DestroyingTheWindowKillsItsTimers) {
    SetTimer(hwnd_, 1, 30, Record);
    SetTimer(hwnd_, 2, 30, Record);
    EXPECT_EQ(2u, HeadlessLiveTimers());
    DestroyWindow(hwnd_);
    EXPECT_EQ(0u, HeadlessLiveTimers());
    // A timer without a window is refused here, whereas Win32 would create one.
    EXPECT_EQ(0u, SetTimer(NULL, 1, 30, Record));
}

}  // namespace
