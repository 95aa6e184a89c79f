// SPDX-License-Identifier: MIT
// What a back end may know of a window: the common part owns the record and
// its client pixels; a back end reads them and keeps its own data in
// pBackend. Input goes back through PostMessageA, repaint requests through
// InvalidateRect.
#ifndef PELLUNA_PLATFORM_WINDOW_STATE_H
#define PELLUNA_PLATFORM_WINDOW_STATE_H

#include <stdint.h>

#include "pelluna/win32.h"

typedef struct tagWINDOW_STATE {
    RECT rcWindow;  // outer rectangle, screen coordinates
    int cxBorder;   // border thickness on each side, pixels (1 with WS_BORDER)
    int cxClient;   // client width, pixels
    int cyClient;   // client height, pixels
    DWORD dwStyle;
    DWORD dwExStyle;
    BOOL bVisible;
    BOOL bTopmost;
    const char *pszTitle;  // ANSI, code page 936, NUL-terminated; owned by the common part
    uint32_t *pPixels;     // cyClient rows of cxClient pixels, top-down, each 0xXXRRGGBB
                           // (bytes blue, green, red, and one that is not shown)
    int cxPitch;           // pixels from one row of pPixels to the next (>= cxClient)
    void *pBackend;        // the back end's own per-window data
} WINDOW_STATE;

// The state of hwnd, or NULL if hwnd is not a live window. Valid until the
// window is destroyed; pPixels until its next resize or PlatformWindowMovePixels.
WINDOW_STATE *PlatformWindowState(HWND hwnd);

// Moves the client pixels of hwnd, values kept, into pStore: the back end's
// own memory (say the screen's buffer, so that drawing lands there and a
// present only sends it), cyClient rows cxPitch >= cxClient pixels apart;
// pixels outside the client's width are never touched. With pStore NULL
// they move back into memory the common part owns (cxPitch == cxClient).
// The common part uses lent memory until the back end takes it back, the
// client is resized or the window destroyed; a back end takes it back
// before freeing it. FALSE (nothing changed) when hwnd is no window, the
// window has no client pixels, cxPitch is too small, or memory ran out.
// Pixels that a back end never lends stay where pPixels says, cxPitch
// equal to cxClient.
BOOL PlatformWindowMovePixels(HWND hwnd, uint32_t *pStore, int cxPitch);

#endif  // PELLUNA_PLATFORM_WINDOW_STATE_H
