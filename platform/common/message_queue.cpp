// SPDX-License-Identifier: MIT
// The thread's one message queue and the message loop's functions.
// GetMessageA takes, in order: posted messages (FIFO), WM_QUIT, WM_PAINT
// for a visible window that needs it, WM_TIMER for a due timer; otherwise
// it waits on the back end.

#include "backend.h"
#include "platform_control.h"
#include "window_ops.h"

namespace {

bool TakePaint(MSG *pMsg) {
    for (const auto &entry : Platform().windows) {
        const WINDOW_REC *pw = entry.second;
        if (!pw->st.bVisible || !pw->bUpdate) continue;
        *pMsg = MSG{};
        pMsg->hwnd = pw->hwnd;
        pMsg->message = WM_PAINT;
        pMsg->time = BackendNow();
        return true;
    }
    return false;
}

bool AnyPaint(void) {
    MSG msg;
    return TakePaint(&msg);
}

// One message if any is ready: 1 for a message, 0 for WM_QUIT, -1 for none.
int TakeReady(MSG *pMsg) {
    PLATFORM_STATE &s = Platform();
    if (!s.queue.empty()) {
        *pMsg = s.queue.front();
        s.queue.pop_front();
        return pMsg->message == WM_QUIT ? 0 : 1;
    }
    if (s.bQuit) {
        s.bQuit = false;
        *pMsg = MSG{};
        pMsg->message = WM_QUIT;
        pMsg->wParam = (WPARAM)(LONG_PTR)s.nExitCode;
        pMsg->time = BackendNow();
        return 0;
    }
    if (TakePaint(pMsg) || TakeDueTimer(pMsg)) return 1;
    return -1;
}

}  // namespace

BOOL PlatformHasWork(void) {
    const PLATFORM_STATE &s = Platform();
    return (!s.queue.empty() || s.bQuit || AnyPaint() || AnyTimerDue()) ? TRUE : FALSE;
}

void DropWindowMessages(HWND hwnd) {
    auto &queue = Platform().queue;
    for (auto it = queue.begin(); it != queue.end();) {
        it = it->hwnd == hwnd ? queue.erase(it) : it + 1;
    }
}

BOOL WINAPI GetMessageA(MSG *lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (lpMsg == NULL || hWnd != NULL || wMsgFilterMin != 0 || wMsgFilterMax != 0) return -1;
    for (;;) {
        int r = TakeReady(lpMsg);
        if (r >= 0) return r;
        DWORD dwDue = 0;
        BOOL bHasDue = NextTimerDue(&dwDue) ? TRUE : FALSE;
        if (!BackendWait(bHasDue, dwDue)) {
            // Counted for tests; a program only sees the -1, as on Windows.
            Platform().nDeadEnds++;
            *lpMsg = MSG{};
            return -1;
        }
    }
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd != NULL && FindWindowRec(hWnd) == NULL) return FALSE;
    MSG msg = {};
    msg.hwnd = hWnd;
    msg.message = Msg;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = BackendNow();
    Platform().queue.push_back(msg);
    return TRUE;
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    const WINDOW_REC *pw = FindWindowRec(hWnd);
    if (pw == NULL) return 0;
    return pw->lpfnWndProc(hWnd, Msg, wParam, lParam);
}

VOID WINAPI PostQuitMessage(int nExitCode) {
    Platform().bQuit = true;
    Platform().nExitCode = nExitCode;
}

namespace {

// The character a key press types with no modifier held, or 0.
WPARAM KeyCharacter(WPARAM vk) {
    if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE) return vk;
    if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 'a';
    return 0;
}

}  // namespace

BOOL WINAPI TranslateMessage(const MSG *lpMsg) {
    if (lpMsg == NULL) return FALSE;
    switch (lpMsg->message) {
    case WM_KEYDOWN:
        if (WPARAM ch = KeyCharacter(lpMsg->wParam)) {
            PostMessageA(lpMsg->hwnd, WM_CHAR, ch, lpMsg->lParam);
        }
        return TRUE;
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: return TRUE;
    default: return FALSE;
    }
}

LRESULT WINAPI DispatchMessageA(const MSG *lpMsg) {
    if (lpMsg == NULL) return 0;
    bool bLive = FindWindowRec(lpMsg->hwnd) != NULL;
    if (lpMsg->hwnd != NULL && !bLive) return 0;  // its window is gone
    if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0) {
        // Anyone may post a WM_TIMER: only a callback that a live timer of
        // this window and id was set with is called, never another address.
        if (!IsTimerProc(lpMsg->hwnd, lpMsg->wParam, lpMsg->lParam)) return 0;
        TIMERPROC proc = (TIMERPROC)lpMsg->lParam;
        Platform().nTicks++;
        proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
        return 0;
    }
    if (!bLive) return 0;
    return SendMessageA(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}
