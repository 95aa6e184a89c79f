// SPDX-License-Identifier: MIT
// Window timers on the back end's clock. A timer's WM_TIMER is made when
// GetMessageA finds it due; its next due time counts from that moment.
#include "backend.h"
#include "window_ops.h"

namespace {

// Keeps the window timers in the shared platform state and turns due ones into WM_TIMER messages
// on demand. SetTimer and KillTimer edit the list, keyed by window and id; TakeDueTimer fills a
// MSG from the most overdue entry and rearms it, while AnyTimerDue and NextTimerDue only look. Due
// times are compared by signed distance, so the order holds across the wrap of the 32-bit clock.
const UINT kMinPeriod = 10;           // USER_TIMER_MINIMUM
const UINT kMaxPeriod = 0x7FFFFFFFu;  // USER_TIMER_MAXIMUM

// Signed distance on the wrapping millisecond clock.
int32_t Until(DWORD dwDue, DWORD dwNow) { return (int32_t)(dwDue - dwNow); }

TIMER_REC *FindTimer(HWND hwnd, UINT_PTR id) {
    for (TIMER_REC &t : Platform().timers) {
        if (t.hwnd == hwnd && t.id == id) return &t;
    }
    return NULL;
}

// The due timer that is most overdue (first created among equals), or NULL.
TIMER_REC *EarliestDue(DWORD dwNow) {
    TIMER_REC *pBest = NULL;
    for (TIMER_REC &t : Platform().timers) {
        if (Until(t.dwDue, dwNow) > 0) continue;
        if (pBest == NULL || Until(t.dwDue, pBest->dwDue) < 0) pBest = &t;
    }
    return pBest;
}

}  // namespace

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    if (FindWindowRec(hWnd) == NULL) return 0;
    UINT uPeriod = uElapse < kMinPeriod ? kMinPeriod : uElapse > kMaxPeriod ? kMaxPeriod : uElapse;
    DWORD dwDue = BackendNow() + uPeriod;
    // Setting a live id again restarts its countdown in place, so the entry keeps its rank among
    // equally overdue timers.
    if (TIMER_REC *pt = FindTimer(hWnd, nIDEvent)) {
        pt->uPeriod = uPeriod;
        pt->dwDue = dwDue;
        pt->proc = lpTimerFunc;
    } else {
        Platform().timers.push_back(TIMER_REC{hWnd, nIDEvent, uPeriod, dwDue, lpTimerFunc});
    }
    return 1;
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    auto &timers = Platform().timers;
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->hwnd == hWnd && it->id == uIDEvent) {
            timers.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

DWORD WINAPI GetTickCount(void) { return BackendNow(); }

void KillWindowTimers(HWND hwnd) {
    auto &timers = Platform().timers;
    // Runs backwards, so an erase shifts only entries already checked.
    for (size_t i = timers.size(); i-- > 0;) {
        if (timers[i].hwnd == hwnd) timers.erase(timers.begin() + (ptrdiff_t)i);
    }
}

bool IsTimerProc(HWND hwnd, UINT_PTR id, LPARAM lParam) {
    const TIMER_REC *pt = FindTimer(hwnd, id);
    return pt != NULL && pt->proc != NULL && (LPARAM)pt->proc == lParam;
}

bool AnyTimerDue(void) { return EarliestDue(BackendNow()) != NULL; }

bool TakeDueTimer(MSG *pMsg) {
    DWORD dwNow = BackendNow();
    TIMER_REC *pt = EarliestDue(dwNow);
    if (pt == NULL) return false;
    // Missed periods collapse into one message: with period 10 and due time 100, a fetch at 135
    // sets the next due time to 145.
    pt->dwDue = dwNow + pt->uPeriod;
    *pMsg = MSG{};
    pMsg->hwnd = pt->hwnd;
    pMsg->message = WM_TIMER;
    pMsg->wParam = pt->id;
    pMsg->lParam = (LPARAM)pt->proc;
    pMsg->time = dwNow;
    return true;
}

bool NextTimerDue(DWORD *pdwDue) {
    const auto &timers = Platform().timers;
    if (timers.empty()) return false;
    DWORD dwNow = BackendNow();
    int32_t nBest = INT32_MAX;
    for (const TIMER_REC &t : timers) {
        // Overdue timers give a negative distance, which is raised to 0 below: at 1000, due times
        // 990 and 1020 yield 1000.
        int32_t n = Until(t.dwDue, dwNow);
        if (n < nBest) nBest = n;
    }
    *pdwDue = dwNow + (DWORD)(nBest < 0 ? 0 : nBest);
    return true;
}
