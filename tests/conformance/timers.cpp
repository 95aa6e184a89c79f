// SPDX-License-Identifier: MIT
// Timers: callbacks and window-procedure timers, replacing and killing,
// what DispatchMessageA does with a posted WM_TIMER, thread timers and
// message filters.
#include <string.h>

#include "transcript.h"
#include "window_log.h"

namespace {

const char kClass[] = "ConformanceTimers";
int g_nCalls = 0;
int g_nStrangerCalls = 0;
HWND g_hwnd = NULL;

VOID CALLBACK Tick(HWND hwnd, UINT uMsg, UINT_PTR id, DWORD dwTime) {
    (void)dwTime;
    ++g_nCalls;
    Out("  tick hwnd=%s msg=%s id=%lu",
        hwnd == g_hwnd ? "window"
        : hwnd == NULL ? "null"
                       : "other",
        MessageName(uMsg), (unsigned long)id);
}

// Never given to SetTimer.
VOID CALLBACK Stranger(HWND, UINT, UINT_PTR, DWORD) { ++g_nStrangerCalls; }

// Dispatches until a timer has called back (or a window procedure got
// WM_TIMER), at most a generous number of messages.
void UntilTick(const char *pszLabel) {
    Out("%s", pszLabel);
    int nBefore = g_nCalls;
    for (int i = 0; i < 1000 && g_nCalls == nBefore; ++i) {
        MSG msg;
        if (GetMessageA(&msg, NULL, 0, 0) <= 0) break;
        if (msg.message == WM_TIMER && msg.lParam == 0) ++g_nCalls;
        DispatchMessageA(&msg);
    }
}

void PostedTimers(void) {
    SetTimer(g_hwnd, 5, 10, Tick);
    // A WM_TIMER posted by hand, naming a function no timer was set with.
    PostMessageA(g_hwnd, WM_TIMER, 5, (LPARAM)Stranger);
    MSG msg;
    GetMessageA(&msg, NULL, 0, 0);
    DispatchMessageA(&msg);
    // Wine calls it, as the DispatchMessage page reads. Any program may post
    // a WM_TIMER, so calling whatever address it names is unsafe: the
    // stand-in calls only a callback a live timer of that window and id was
    // set with.
    OutMarked("timer.posted_stranger: called=%d", g_nStrangerCalls);
    // One naming the callback of a live timer of that window and id.
    PostMessageA(g_hwnd, WM_TIMER, 5, (LPARAM)Tick);
    GetMessageA(&msg, NULL, 0, 0);
    DispatchMessageA(&msg);
    KillTimer(g_hwnd, 5);
}

}  // namespace

void RunTimers(void) {
    RegisterLogClass(kClass, 0);
    g_bQuiet = true;
    g_hwnd = CreateWindowExA(0, kClass, "Timers", WS_POPUP, 0, 0, 10, 10, NULL, NULL,
                             GetModuleHandleA(NULL), NULL);
    g_bQuiet = false;
    Out("timer.set: nonzero=%d", SetTimer(g_hwnd, 5, 10, Tick) != 0);
    UntilTick("timer.callback");
    Out("timer.replace: nonzero=%d", SetTimer(g_hwnd, 5, 10, NULL) != 0);
    UntilTick("timer.window_procedure");
    Out("timer.kill: ret=%d", KillTimer(g_hwnd, 5) != 0);
    Out("timer.kill_again: ret=%d", KillTimer(g_hwnd, 5) != 0);
    PostedTimers();

    // Thread timers (no window) are left out of the stand-in: the programs
    // it serves have a window for every timer.
    UINT_PTR idThread = SetTimer(NULL, 0, 10, Tick);
    OutMarked("timer.thread: nonzero=%d", idThread != 0);
    if (idThread != 0) KillTimer(NULL, idThread);

    // Message filters are left out too: the programs it serves read every
    // message of the thread.
    PostMessageA(g_hwnd, kAppMessage, 7, 0);
    MSG msg;
    memset(&msg, 0, sizeof(msg));
    int r = GetMessageA(&msg, g_hwnd, kAppMessage, kAppMessage);
    OutMarked("timer.filtered_get: ret=%d w=%lu", r, (unsigned long)msg.wParam);
    if (r == -1) GetMessageA(&msg, NULL, 0, 0);
    DestroyWindowQuietly(g_hwnd);
}
