// SPDX-License-Identifier: MIT
// Controls of the common part for back ends and test harnesses, kept apart
// from the Win32 names.
#ifndef PELLUNA_PLATFORM_CONTROL_H
#define PELLUNA_PLATFORM_CONTROL_H

#include "pelluna/win32.h"

// Forgets every window (no messages are sent), class, timer, queued message,
// pending quit, tick count, bitmap override and failure plan. GDI objects and
// heap blocks stay alive and counted.
void PlatformReset(void);

// TRUE when GetMessageA would return at once: a posted message, a pending
// quit, a visible window to paint or a due timer.
BOOL PlatformHasWork(void);

// LoadBitmapA(any module, lpName) serves these 24-bit BGR rows (top-down,
// nStride apart; copied) instead of the embedded resource; pBgr NULL makes
// the name missing.
void PlatformSetBitmapOverride(LPCSTR lpName, int w, int h, const BYTE *pBgr, int nStride);

// A new screen-format bitmap from 24-bit BGR rows top-down; NULL for bad arguments.
HBITMAP PlatformBitmapFromBgr(int w, int h, const BYTE *pBgr, int nStride);

// Failure plans: the n-th call from now fails (1 = the next); 0 cancels.
void PlatformFailHeapAlloc(unsigned n);
void PlatformFailCreateCompatibleDC(unsigned n);
void PlatformFailRegisterClass(BOOL bFail);

// Live counts: GDI objects (DCs and bitmaps, no stock objects), heap blocks, timers.
unsigned PlatformLiveGdiObjects(void);
unsigned PlatformLiveHeapBlocks(void);
unsigned PlatformLiveTimers(void);

// TIMERPROC calls made by DispatchMessageA since the last reset.
unsigned PlatformTicks(void);

// GetMessageA calls since the last reset that returned -1 because nothing
// could ever arrive (no window to paint, no timer, no input source).
unsigned PlatformDeadEnds(void);

// The most recently created live window, or NULL.
HWND PlatformLastWindow(void);

// The class name hwnd was created with, or NULL.
const char *PlatformWindowClassName(HWND hwnd);

// The style bits (CS_*) of hwnd's class, 0 for a bad window.
UINT PlatformWindowClassStyle(HWND hwnd);

// The period in milliseconds of timer id on hwnd, 0 if there is none.
UINT PlatformTimerPeriod(HWND hwnd, UINT_PTR id);

#endif  // PELLUNA_PLATFORM_CONTROL_H
