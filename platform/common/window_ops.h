// SPDX-License-Identifier: MIT
// Window operations shared by the window, paint, message and timer files.
#ifndef PELLUNA_PLATFORM_WINDOW_OPS_H
#define PELLUNA_PLATFORM_WINDOW_OPS_H

#include "platform_state.h"

// An outer rectangle at (x, y), cx x cy, is representable and not too large.
bool OuterRectFits(int x, int y, int cx, int cy);

// The class background as a colour; black when the class has no stock brush.
uint32_t BackgroundColor(const WINDOW_REC *pw);

// Empties the update region.
void ValidateWindow(WINDOW_REC *pw);

// Adds *prc (NULL: the whole client area) to the update region.
void InvalidateWindow(WINDOW_REC *pw, const RECT *prc, bool bErase);

// Shows or hides; showing invalidates everything. True if visibility changed.
bool SetVisible(WINDOW_REC *pw, bool bVisible);

// Sends WM_ERASEBKGND now if the window is visible and its update region
// asks for erasing, with a DC clipped to that region.
void EraseNow(HWND hwnd);

// Sends WM_MOVE (client origin on the screen) and then WM_SIZE (client
// size), each only if asked; false when the window died on the way.
bool SendPlacement(HWND hwnd, bool bMoved, bool bSized);

// Removes a window without sending it anything: timers, queued messages,
// the back end's view, the record itself.
void RemoveWindow(HWND hwnd);

// Timer and queue cleanup for a dying window.
void KillWindowTimers(HWND hwnd);
void DropWindowMessages(HWND hwnd);

// The next timer message if one is due (its next due time is then set);
// NextTimerDue gives the earliest due time of all timers.
bool TakeDueTimer(MSG *pMsg);
bool NextTimerDue(DWORD *pdwDue);
bool AnyTimerDue(void);

// True if timer id of hwnd is live and was set with the callback lParam.
bool IsTimerProc(HWND hwnd, UINT_PTR id, LPARAM lParam);

#endif  // PELLUNA_PLATFORM_WINDOW_OPS_H
