// SPDX-License-Identifier: MIT
// The common part's own records: every window, class, device context,
// bitmap, timer and queued message lives here, in one global state that
// only the window thread touches. Handles are unique values looked up in
// these tables; a value is never handed out twice, so a stale handle can
// never name a newer object.
#ifndef PELLUNA_PLATFORM_STATE_H
#define PELLUNA_PLATFORM_STATE_H

#include <stdint.h>

#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pelluna/win32.h"
#include "window_state.h"

// Fixed handle values (never produced by NewHandleValue).
#define PLATFORM_HINSTANCE ((uintptr_t)0x00400000u)
#define PLATFORM_HEAP ((uintptr_t)0x00500000u)
#define PLATFORM_STOCK_WHITE_BRUSH ((uintptr_t)0x00600000u)
#define PLATFORM_STOCK_BLACK_BRUSH ((uintptr_t)0x00600010u)
#define PLATFORM_STOCK_BITMAP ((uintptr_t)0x00600020u)  // a memory DC's 1x1 default
#define PLATFORM_STOCK_ICON ((uintptr_t)0x00600030u)    // IDI_APPLICATION
#define PLATFORM_STOCK_CURSOR ((uintptr_t)0x00600040u)  // IDC_ARROW

// A bitmap in the screen format: cx * cy pixels 0xXXRRGGBB, rows top-down;
// XX is a 32-bit DIB's fourth byte, 0 from any other write.
struct BITMAP_REC {
    int cx;             // pixels, > 0
    int cy;             // pixels, > 0
    uint32_t *pPixels;  // malloc'd cx * cy pixels; owned
    HDC hdcSelected;    // the one memory DC it is selected into, or NULL
    bool bStock;        // the shared default bitmap: never deleted, selectable anywhere
    bool bMono;         // one bit per pixel: every pixel is 0 or 0x00FFFFFF
    bool bDeleted;      // DeleteObject while selected: goes when its DC lets it go
};

enum DC_KIND {
    DC_MEMORY,  // draws onto its selected bitmap
    DC_WINDOW,  // GetDC(hwnd): the whole client area
    DC_PAINT,   // BeginPaint: the client area clipped to the painted rectangle
    DC_SCREEN   // GetDC(NULL): drawing is discarded
};

struct DC_REC {
    DC_KIND kind;
    HWND hwnd;                 // DC_WINDOW, DC_PAINT: the window (may have died since)
    HBITMAP hbm;               // DC_MEMORY: the selected bitmap
    HBRUSH hbr;                // the selected brush (only stock brushes exist)
    RECT rcClip;               // DC_PAINT: client coordinates, the bounds of pieces
    std::vector<RECT> pieces;  // DC_PAINT: the update region, disjoint rectangles
};

struct WINDOW_CLASS_REC {
    std::string strName;  // as registered; compared ignoring ASCII case
    ATOM atom;
    UINT style;
    WNDPROC lpfnWndProc;
    HBRUSH hbrBackground;  // may be NULL or not a stock brush: no background
    bool bUnicode;         // registered by RegisterClassExW
};

struct WINDOW_REC {
    WINDOW_STATE st;  // what back ends read; pPixels malloc'd and owned unless bLent
    bool bLent;       // st.pPixels is the back end's (PlatformWindowMovePixels)
    HWND hwnd;
    WNDPROC lpfnWndProc;
    HBRUSH hbrBackground;
    std::string strTitle;  // st.pszTitle points into it
    std::string strClass;
    RECT rcUpdate;             // bounding box of the update region, client coordinates
    std::vector<RECT> update;  // the update region itself: disjoint rectangles
    bool bUpdate;              // the update region is not empty
    bool bErase;               // the next BeginPaint sends WM_ERASEBKGND
    bool bDestroying;          // inside DestroyWindow
    bool bUnicode;             // of a class registered by RegisterClassExW
};

struct TIMER_REC {
    HWND hwnd;
    UINT_PTR id;
    UINT uPeriod;  // milliseconds, 10 .. 0x7FFFFFFF
    DWORD dwDue;   // BackendNow() value of the next WM_TIMER
    TIMERPROC proc;
};

struct PLATFORM_STATE {
    std::map<uintptr_t, WINDOW_REC *> windows;  // by handle, which is creation order
    std::vector<WINDOW_CLASS_REC> classes;
    ATOM atomNext;
    std::unordered_map<uintptr_t, DC_REC *> dcs;
    std::unordered_map<uintptr_t, BITMAP_REC *> bitmaps;
    std::vector<TIMER_REC> timers;  // in creation order
    std::deque<MSG> queue;          // posted messages, FIFO
    bool bQuit;                     // PostQuitMessage was called and WM_QUIT not yet read
    int nExitCode;
    unsigned nTicks;     // TIMERPROC calls made by DispatchMessageA
    unsigned nDeadEnds;  // GetMessageA calls that found nothing could ever arrive
    std::unordered_set<void *> heapBlocks;
    unsigned nFailHeapAlloc;  // failure plans: calls left until one fails, 0 = none
    unsigned nFailCreateDc;
    bool bFailRegisterClass;
};

// The one state of the process.
PLATFORM_STATE &Platform(void);

// A fresh handle value, never given out before.
uintptr_t NewHandleValue(void);

template <class H>
H HandleFromValue(uintptr_t v) {
    return reinterpret_cast<H>(v);
}
template <class H>
uintptr_t ValueOfHandle(H h) {
    return reinterpret_cast<uintptr_t>(h);
}

// Live objects by handle, or NULL. FindBitmap also knows the stock default bitmap.
WINDOW_REC *FindWindowRec(HWND hwnd);
DC_REC *FindDc(HDC hdc);
BITMAP_REC *FindBitmap(const void *h);

// TRUE if h is a stock brush; *pColor gets its colour (0x00RRGGBB).
bool StockBrushColor(const void *h, uint32_t *pColor);

// Counts down a failure plan; true when this call is the one that fails.
bool FailureDue(unsigned *pnLeft);

// The class registered under that name (or atom), or NULL.
const WINDOW_CLASS_REC *FindClass(LPCSTR lpClassName);

// Pieces of PlatformReset kept beside the state they clear.
void ResetBitmapOverrides(void);

// ASCII-only case-insensitive comparison (texts are code page 936: only
// single-byte letters fold).
bool EqualNoCase(const char *a, const char *b);

#endif  // PELLUNA_PLATFORM_STATE_H
