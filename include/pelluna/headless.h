// SPDX-License-Identifier: MIT
// Test-facing controls of the headless back end, kept apart from the Win32
// names. The clock is virtual: a wait jumps straight to the next timer's due
// time, so runs are fast and every run gives the same frames.
#ifndef PELLUNA_PLATFORM_HEADLESS_H
#define PELLUNA_PLATFORM_HEADLESS_H

#include "win32.h"

// Forgets every window, class, timer, queued message, message-box record,
// resource override, failure plan, tick count and the idle hook; sets the
// screen to cx x cy pixels and the virtual clock to 0. Live GDI objects and
// heap blocks are kept (and still counted) so leaks stay visible.
void HeadlessReset(int cxScreen, int cyScreen);

// A new screen-compatible bitmap (as LoadBitmapA gives) from w x h pixels of
// 24-bit BGR rows top-down, nStride bytes apart. Caller deletes it.
HBITMAP HeadlessMakeBitmap(int w, int h, const BYTE *pBgr, int nStride);

// From now on LoadBitmapA(any module, lpName) serves these pixels instead of
// the embedded resource; pBgr = NULL makes the resource missing.
void HeadlessSetBitmapResource(LPCSTR lpName, int w, int h, const BYTE *pBgr, int nStride);

// Copies the client area of hwnd as 24-bit BGR rows top-down, nStride bytes
// apart, into pBgr (client width x height pixels). FALSE for a bad window.
BOOL HeadlessReadClient(HWND hwnd, BYTE *pBgr, int nStride);

// Posts input as the back end would: a button press at client (x, y)
// (uMsg WM_LBUTTONDOWN or WM_RBUTTONDOWN), a key press (WM_KEYDOWN, or
// WM_SYSKEYDOWN with bAlt); each followed by its release.
void HeadlessPostMouse(HWND hwnd, UINT uMsg, int x, int y);
void HeadlessPostKey(HWND hwnd, UINT vk, BOOL bAlt);

// Presents of window pixels since the last reset (what a screen would be
// sent), and the last one's window and rectangle (client coordinates).
unsigned HeadlessPresents(HWND *phwndLast, RECT *prcLast);

// Timer callbacks dispatched since the last reset.
unsigned HeadlessTicks(void);

// GetMessageA calls since the last reset that returned -1 because nothing
// could ever arrive (no visible window, no timer, no idle hook left work).
unsigned HeadlessDeadEnds(void);

// Runs this thread's message loop (GetMessageA, TranslateMessage,
// DispatchMessageA) until n more timer callbacks have run; returns FALSE if
// WM_QUIT came first or the loop reached a dead end.
BOOL HeadlessRunTicks(unsigned n);

// Called whenever the loop has nothing to do, before the clock moves on
// (after start-up, after every tick, after input is handled). It may post
// input, read the client area, or post WM_CLOSE. NULL removes it.
typedef void (*HEADLESS_IDLE_HOOK)(void *pUser);
void HeadlessSetIdleHook(HEADLESS_IDLE_HOOK pfn, void *pUser);

// Failure plans: the n-th call from now (1 = the next) fails; 0 cancels.
void HeadlessFailHeapAlloc(unsigned n);
void HeadlessFailCreateCompatibleDC(unsigned n);
// RegisterClassExA fails while bFail is set.
void HeadlessFailRegisterClass(BOOL bFail);

// Counts of what is alive now: GDI objects (DCs and bitmaps, stock objects
// excluded), heap blocks, timers.
unsigned HeadlessLiveGdiObjects(void);
unsigned HeadlessLiveHeapBlocks(void);
unsigned HeadlessLiveTimers(void);

// The period in milliseconds of timer id on hwnd, 0 if there is none.
UINT HeadlessTimerPeriod(HWND hwnd, UINT_PTR id);

// The most recently created window that still exists, or NULL.
HWND HeadlessLastWindow(void);

// What a window looks like from outside.
typedef struct tagHEADLESS_WINDOW_INFO {
    RECT rcWindow;  // outer rectangle, screen coordinates
    RECT rcClient;  // client rectangle, client coordinates
    DWORD dwStyle;
    DWORD dwExStyle;
    UINT uClassStyle;  // CS_* of the window's class
    BOOL bVisible;
    BOOL bTopmost;
    char szTitle[256];  // ANSI (code page 936), NUL-terminated
    char szClass[256];
} HEADLESS_WINDOW_INFO;
BOOL HeadlessGetWindowInfo(HWND hwnd, HEADLESS_WINDOW_INFO *pInfo);

// Message boxes shown since the last reset, and the last one's arguments.
typedef struct tagHEADLESS_MESSAGE_BOX {
    char szText[256];
    char szCaption[256];
    UINT uType;
    HWND hwndOwner;
} HEADLESS_MESSAGE_BOX;
unsigned HeadlessMessageBoxes(HEADLESS_MESSAGE_BOX *pLast);

#endif  // PELLUNA_PLATFORM_HEADLESS_H
