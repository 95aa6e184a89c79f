// SPDX-License-Identifier: MIT
// The seam between the stand-in's common part (every Win32 semantic) and a
// back end (headless, SDL2, the web page, the web module). A back end
// implements these functions and nothing else of Win32: it says which clock
// runs, where a window's pixels go and where input comes from. The clock,
// the wait and the screen size every back end has, and the common part
// calls them by name (the web page's wait unwinds to the browser, which
// works only through direct calls); the others it hands over as a driver
// table (g_Backend, at the end), where a hook it does not need is NULL. A
// back end calls back only through window_state.h and PostMessageA.
#ifndef PELLUNA_PLATFORM_BACKEND_H
#define PELLUNA_PLATFORM_BACKEND_H

#include "pelluna/win32.h"

// Milliseconds on the back end's clock; GetTickCount and MSG::time read it.
DWORD BackendNow(void);

// Called by GetMessageA when the queue is empty. Blocks until input has been
// posted (PostMessageA) or, if bHasDue, until BackendNow() reaches dwDue.
// Returns FALSE when nothing can ever arrive (no due time and no input
// source); GetMessageA then reports the dead end instead of hanging.
BOOL BackendWait(BOOL bHasDue, DWORD dwDue);

// Size of the screen in pixels (GetSystemMetrics).
void BackendScreenSize(int *pcx, int *pcy);

// A top-level window was created (hidden), changed its placement, size,
// visibility, z-order or title, or is about to be destroyed.
void BackendWindowCreated(HWND hwnd);
void BackendWindowChanged(HWND hwnd);
void BackendWindowDestroyed(HWND hwnd);

// The client pixels of hwnd (window_state.h) changed inside *prc. Drawing
// that leaves every pixel as it was is not presented (a BitBlt of the same
// frame again sends nothing), so a back end keeps what the screen shows in
// step with pPixels itself: it shows the whole client again whenever its
// screen copy is new or lost (the window shown, exposed or resized). Where
// the back end lent its screen buffer for the pixels
// (PlatformWindowMovePixels), they are there already: it only sends them.
void BackendWindowPresent(HWND hwnd, const RECT *prc);

// Shows a modal message box; texts are ANSI in code page 936. Returns the
// button pressed (IDOK).
int BackendMessageBox(HWND hwndOwner, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

// The linked back end's other hooks, the functions above by their names;
// NULL says what the comment beside it says, and the common part checks
// for it.
struct BACKEND {
    void (*pfnWindowCreated)(HWND hwnd);  // NULL, and the two below: nothing to do
    void (*pfnWindowChanged)(HWND hwnd);
    void (*pfnWindowDestroyed)(HWND hwnd);
    void (*pfnWindowPresent)(HWND hwnd, const RECT *prc);  // NULL: nothing is shown
    int (*pfnMessageBox)(HWND hwndOwner, LPCSTR lpText, LPCSTR lpCaption,
                         UINT uType);  // NULL: IDOK, nothing shown
};

// One per back end library.
extern const BACKEND g_Backend;

#endif  // PELLUNA_PLATFORM_BACKEND_H
