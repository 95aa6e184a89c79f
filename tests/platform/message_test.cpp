// SPDX-License-Identifier: MIT
// The message loop: what GetMessageA takes first, quitting, dead ends,
// dispatching, and the headless idle hook.
#include <string.h>

#include <string>

#include "platform_fixture.h"

namespace {

using Messages = PlatformTest;

const UINT kAppMsg = 0x0401;  // an application message

std::vector<MSG> g_ticks;
VOID CALLBACK RecordTick(HWND hwnd, UINT uMsg, UINT_PTR id, DWORD dwTime) {
    MSG msg = {hwnd, uMsg, id, 0, dwTime, {0, 0}};
    g_ticks.push_back(msg);
}

TEST_F(Messages, PostedBeforeQuitBeforePaintBeforeTimer) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 4, 4);
    SetTimer(hwnd, 7, 10, RecordTick);
    PostMessageA(hwnd, kAppMsg, 1, 0);
    PostMessageA(NULL, kAppMsg, 2, 0);
    MSG msg;
    ASSERT_EQ(1, GetMessageA(&msg, NULL, 0, 0));
    EXPECT_EQ(kAppMsg, msg.message);
    EXPECT_EQ(hwnd, msg.hwnd);
    EXPECT_EQ(1u, msg.wParam);
    PostQuitMessage(5);
    ASSERT_EQ(1, GetMessageA(&msg, NULL, 0, 0));  // still a posted one left
    EXPECT_EQ(2u, msg.wParam);
    EXPECT_EQ(nullptr, msg.hwnd);
    ASSERT_EQ(0, GetMessageA(&msg, NULL, 0, 0));
    EXPECT_EQ((UINT)WM_QUIT, msg.message);
    EXPECT_EQ(5u, msg.wParam);
    ASSERT_EQ(1, GetMessageA(&msg, NULL, 0, 0));  // WM_QUIT comes once
    EXPECT_EQ((UINT)WM_PAINT, msg.message);
    EXPECT_EQ(0u, GetTickCount());
    ASSERT_EQ(1, GetMessageA(&msg, NULL, 0, 0));  // not validated: paint again before the timer
    EXPECT_EQ((UINT)WM_PAINT, msg.message);
    DispatchMessageA(&msg);
    ASSERT_EQ(1, GetMessageA(&msg, NULL, 0, 0));
    EXPECT_EQ((UINT)WM_TIMER, msg.message);
    EXPECT_EQ(hwnd, msg.hwnd);
    EXPECT_EQ(7u, msg.wParam);
    EXPECT_EQ((LPARAM)RecordTick, msg.lParam);
    EXPECT_EQ(10u, msg.time);
    EXPECT_EQ(10u, GetTickCount());
}

TEST_F(Messages, DeadEndIsReportedInsteadOfHanging) {
    HWND hwnd = MakeWindow(WS_POPUP, 0, 0, 4, 4);  // hidden: nothing will ever come
    MSG msg;
    memset(&msg, 0xAB, sizeof(msg));
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, GetMessageA(&msg, NULL, 0, 0));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());  // programs print nothing
    EXPECT_EQ(1u, HeadlessDeadEnds());
    EXPECT_EQ(nullptr, msg.hwnd);
    EXPECT_EQ(0u, msg.message);
    EXPECT_EQ(-1, GetMessageA(&msg, hwnd, 0, 0));  // filters are not offered
    EXPECT_EQ(1u, HeadlessDeadEnds());             // a bad call is no dead end
    HeadlessReset(1024, 768);
    EXPECT_EQ(0u, HeadlessDeadEnds());
}

TEST_F(Messages, DispatchDropsMessagesForDeadWindowsAndRunsTimerProcs) {
    HWND hwnd = MakeWindow(WS_POPUP, 0, 0, 4, 4);
    g_log.msgs.clear();
    MSG msg = {hwnd, kAppMsg, 0, 0, 0, {0, 0}};
    EXPECT_EQ(0, DispatchMessageA(&msg));
    EXPECT_EQ(std::vector<UINT>{kAppMsg}, g_log.msgs);
    MSG tick = {hwnd, WM_TIMER, 9, (LPARAM)RecordTick, 0, {0, 0}};
    g_ticks.clear();
    DispatchMessageA(&tick);  // no timer was set with it: not called
    EXPECT_TRUE(g_ticks.empty());
    SetTimer(hwnd, 8, 10, RecordTick);
    DispatchMessageA(&tick);  // nor for another id
    EXPECT_TRUE(g_ticks.empty());
    EXPECT_EQ(1u, g_log.msgs.size());  // and the window procedure does not get it either
    SetTimer(hwnd, 9, 10, RecordTick);
    DispatchMessageA(&tick);
    ASSERT_EQ(1u, g_ticks.size());
    EXPECT_EQ(9u, g_ticks[0].wParam);
    EXPECT_EQ(1u, HeadlessTicks());
    EXPECT_EQ(1u, g_log.msgs.size());  // a timer with a callback skips the window procedure
    DestroyWindow(hwnd);
    g_log.msgs.clear();
    EXPECT_EQ(0, DispatchMessageA(&msg));
    DispatchMessageA(&tick);
    EXPECT_TRUE(g_log.msgs.empty());
    EXPECT_EQ(1u, g_ticks.size());
}

TEST_F(Messages, TranslateOnlyRecognisesKeys) {
    MSG msg = {};
    for (UINT m : {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP}) {
        msg.message = m;
        EXPECT_TRUE(TranslateMessage(&msg));
    }
    msg.message = WM_LBUTTONDOWN;
    EXPECT_FALSE(TranslateMessage(&msg));
}

TEST_F(Messages, TranslatePostsTheCharacterOfAKeyPress) {
    HWND hwnd = MakeWindow(WS_POPUP, 0, 0, 4, 4);
    const struct {
        UINT uMsg;
        WPARAM vk;
        WPARAM ch;  // 0: no WM_CHAR
    } kKeys[] = {
        {WM_KEYDOWN, 'A', 'a'},        {WM_KEYDOWN, 'Z', 'z'},        {WM_KEYDOWN, '7', '7'},
        {WM_KEYDOWN, VK_ESCAPE, 0x1B}, {WM_KEYDOWN, VK_RETURN, '\r'}, {WM_KEYDOWN, VK_SPACE, ' '},
        {WM_KEYDOWN, VK_F4, 0},        {WM_KEYDOWN, VK_MENU, 0},      {WM_KEYUP, 'A', 0}};
    for (const auto &k : kKeys) {
        MSG msg = {hwnd, k.uMsg, k.vk, 0x001E0001, 0, {0, 0}};
        EXPECT_TRUE(TranslateMessage(&msg));
        MSG got;
        PostMessageA(hwnd, kAppMsg, 0, 0);  // marks the end of what was posted
        ASSERT_EQ(1, GetMessageA(&got, NULL, 0, 0));
        if (k.ch == 0) {
            EXPECT_EQ(kAppMsg, got.message) << "no character for key " << k.vk;
            continue;
        }
        EXPECT_EQ((UINT)WM_CHAR, got.message);
        EXPECT_EQ(k.ch, got.wParam);
        EXPECT_EQ(0x001E0001, got.lParam);
        EXPECT_EQ(hwnd, got.hwnd);
        ASSERT_EQ(1, GetMessageA(&got, NULL, 0, 0));
        EXPECT_EQ(kAppMsg, got.message);
    }
}

TEST_F(Messages, MouseInputArrivesAsPressAndReleaseAtClientCoordinates) {
    HWND hwnd = MakeWindow(WS_POPUP, 0, 0, 40, 40);
    HeadlessPostMouse(hwnd, WM_RBUTTONDOWN, 12, 34);
    MSG msg;
    ASSERT_EQ(1, GetMessageA(&msg, NULL, 0, 0));
    EXPECT_EQ((UINT)WM_RBUTTONDOWN, msg.message);
    EXPECT_EQ((WPARAM)MK_RBUTTON, msg.wParam);
    EXPECT_EQ(12, LOWORD(msg.lParam));
    EXPECT_EQ(34, HIWORD(msg.lParam));
    ASSERT_EQ(1, GetMessageA(&msg, NULL, 0, 0));
    EXPECT_EQ((UINT)WM_RBUTTONUP, msg.message);
}

// Idle hook: counts its calls, and on the third closes the window.
struct HOOK_RUN {
    HWND hwnd;
    int nCalls;
    unsigned nTicksAtClose;
};
void CloseOnThirdIdle(void *pUser) {
    HOOK_RUN *p = static_cast<HOOK_RUN *>(pUser);
    if (++p->nCalls == 3) {
        p->nTicksAtClose = HeadlessTicks();
        PostMessageA(p->hwnd, WM_CLOSE, 0, 0);
    }
}

TEST_F(Messages, IdleHookRunsBeforeTheClockMovesAndCanEndTheLoop) {
    HOOK_RUN run = {MakeWindow(WS_POPUP, 0, 0, 4, 4), 0, 0};
    g_log.handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT *) {
        if (m == WM_DESTROY) PostQuitMessage(0);
        return false;
    };
    SetTimer(run.hwnd, 1, 30, RecordTick);
    HeadlessSetIdleHook(CloseOnThirdIdle, &run);
    EXPECT_FALSE(HeadlessRunTicks(100));  // WM_QUIT came first
    EXPECT_EQ(3, run.nCalls);
    EXPECT_EQ(2u, run.nTicksAtClose);
    EXPECT_EQ(2u, HeadlessTicks());
    EXPECT_EQ(60u, GetTickCount());
    EXPECT_FALSE(IsWindow(run.hwnd));
    HeadlessSetIdleHook(NULL, NULL);
}

// Idle hook that runs a nested loop for one tick on its first call.
struct NESTED_RUN {
    int nCalls;
    int nDepth;
};
void RunOneTickInsideOnce(void *pUser) {
    NESTED_RUN *p = static_cast<NESTED_RUN *>(pUser);
    ++p->nDepth;
    EXPECT_EQ(1, p->nDepth) << "the hook was re-entered";
    if (++p->nCalls == 1) {
        EXPECT_TRUE(HeadlessRunTicks(1));  // its waits skip the hook
    }
    --p->nDepth;
}

TEST_F(Messages, IdleHookIsNotReentered) {
    HWND hwnd = MakeWindow(WS_POPUP, 0, 0, 4, 4);
    SetTimer(hwnd, 1, 30, RecordTick);
    NESTED_RUN run = {0, 0};
    HeadlessSetIdleHook(RunOneTickInsideOnce, &run);
    EXPECT_TRUE(HeadlessRunTicks(2));
    EXPECT_EQ(2, run.nCalls);        // the nested wait did not call it
    EXPECT_EQ(2u, HeadlessTicks());  // the nested tick counts towards the outer run
    EXPECT_EQ(60u, GetTickCount());
    HeadlessSetIdleHook(NULL, NULL);
}

}  // namespace
