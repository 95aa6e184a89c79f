// What a back end may know of a window: the common part owns the record and
// its client pixels; a back end reads them and keeps its own data in
// pBackend. Input goes back through PostMessageA, repaint requests through
// InvalidateRect.
#ifndef PELLUNA_PLATFORM_WINDOW_STATE_H
#define PELLUNA_PLATFORM_WINDOW_STATE_H

#include <stdint.h>

#include "win32.h"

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
    uint32_t *pPixels;     // cxClient * cyClient pixels, rows top-down, each 0x00RRGGBB
                           // (bytes blue, green, red, unused); owned by the common part
    void *pBackend;        // the back end's own per-window data
} WINDOW_STATE;

// The state of hwnd, or NULL if hwnd is not a live window. Valid until the
// window is destroyed; pPixels until its next resize.
WINDOW_STATE *PlatformWindowState(HWND hwnd);

#endif  // PELLUNA_PLATFORM_WINDOW_STATE_H
