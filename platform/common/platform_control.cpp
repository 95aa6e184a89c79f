// SPDX-License-Identifier: MIT
// Reset, failure plans and live counts for back ends and tests.
#include "platform_control.h"

#include "window_ops.h"

namespace {
// Only the pointer is kept, so the caller's settings must outlive their use here, until they are
// replaced or reset. NULL until set.
const SHELL_SETTINGS *g_pShellSettings;
}  // namespace

const SHELL_SETTINGS *PlatformShellSettings(void) { return g_pShellSettings; }
void PlatformSetShellSettings(const SHELL_SETTINGS *pSettings) { g_pShellSettings = pSettings; }

void PlatformReset(void) {
    PLATFORM_STATE &s = Platform();
    while (!s.windows.empty()) RemoveWindow(HandleFromValue<HWND>(s.windows.rbegin()->first));
    s.classes.clear();
    s.atomNext = 0;
    s.timers.clear();
    s.queue.clear();
    s.bQuit = false;
    s.nExitCode = 0;
    s.nTicks = 0;
    s.nDeadEnds = 0;
    s.nFailHeapAlloc = 0;
    s.nFailCreateDc = 0;
    s.bFailRegisterClass = false;
    ResetBitmapOverrides();
    g_pShellSettings = NULL;
}

// With n = 3, FailureDue counts 3 to 2 to 1 and lets two calls pass, then reaches 0 and fails the
// third; later calls succeed again. HeapAlloc calls refused for a bad heap or size don't count.
void PlatformFailHeapAlloc(unsigned n) { Platform().nFailHeapAlloc = n; }
void PlatformFailCreateCompatibleDC(unsigned n) { Platform().nFailCreateDc = n; }
void PlatformFailRegisterClass(BOOL bFail) { Platform().bFailRegisterClass = bFail != FALSE; }

unsigned PlatformLiveGdiObjects(void) {
    return (unsigned)(Platform().dcs.size() + Platform().bitmaps.size());
}
unsigned PlatformLiveHeapBlocks(void) { return (unsigned)Platform().heapBlocks.size(); }
unsigned PlatformLiveTimers(void) { return (unsigned)Platform().timers.size(); }
unsigned PlatformTicks(void) { return Platform().nTicks; }
unsigned PlatformDeadEnds(void) { return Platform().nDeadEnds; }

HWND PlatformLastWindow(void) {
    const auto &windows = Platform().windows;
    // Handle values only rise, so the map's last key belongs to the newest window.
    return windows.empty() ? NULL : HandleFromValue<HWND>(windows.rbegin()->first);
}

const char *PlatformWindowClassName(HWND hwnd) {
    const WINDOW_REC *pw = FindWindowRec(hwnd);
    // The text belongs to the window record, so the pointer must not be kept past the window's
    // life.
    return pw != NULL ? pw->strClass.c_str() : NULL;
}

UINT PlatformWindowClassStyle(HWND hwnd) {
    // The style comes from a fresh lookup by name, so it is 0 too when no such class is
    // registered.
    const WINDOW_CLASS_REC *pc = FindClass(PlatformWindowClassName(hwnd));
    return pc != NULL ? pc->style : 0;
}

UINT PlatformTimerPeriod(HWND hwnd, UINT_PTR id) {
    for (const TIMER_REC &t : Platform().timers) {
        if (t.hwnd == hwnd && t.id == id) return t.uPeriod;
    }
    // 0 can't be mistaken for a real period, which is at least 10.
    return 0;
}
