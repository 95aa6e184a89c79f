// SPDX-License-Identifier: MIT
// What the web back end's files share: the page side's functions
// (web_library.js) and the input records it queues.
#ifndef PELLUNA_PLATFORM_WEB_INTERNAL_H
#define PELLUNA_PLATFORM_WEB_INTERNAL_H

#include <stddef.h>
#include <stdint.h>

#include "pelluna/win32.h"

// Input as the page queues it.
enum WEB_INPUT_KIND {
    WEB_BUTTON_DOWN = 1,  // nCode: 0 left, 2 right; x, y: client pixels
    WEB_BUTTON_UP = 2,
    WEB_KEY_DOWN = 3,  // nCode: virtual-key code
    WEB_KEY_UP = 4
};
const int kWebKeyAlt = 1;     // WEB_INPUT::nFlags: Alt is held
const int kWebKeyRepeat = 2;  // WEB_INPUT::nFlags: auto-repeat

// web_library.js writes a record as five consecutive 32-bit words in this
// order; the page compares its copy of these facts with WebInputLayout at
// start-up.
struct WEB_INPUT {
    int32_t nKind;
    int32_t x;
    int32_t y;
    int32_t nCode;
    int32_t nFlags;
};
static_assert(sizeof(WEB_INPUT) == 20, "the page writes five words");
static_assert(offsetof(WEB_INPUT, nKind) == 0 && offsetof(WEB_INPUT, x) == 4 &&
                  offsetof(WEB_INPUT, y) == 8 && offsetof(WEB_INPUT, nCode) == 12 &&
                  offsetof(WEB_INPUT, nFlags) == 16,
              "the page writes kind, x, y, code, flags in this order");

extern "C" {
// Milliseconds on the page's clock (virtual in test mode).
uint32_t pelluna_web_now(void);
// Gives control back to the browser until input arrives or, with a due
// time, until the clock reaches it.
void pelluna_web_wait(int bHasDue, uint32_t dwDue);
// Takes the oldest queued input into *pInput; 0 when there is none.
int pelluna_web_next_input(WEB_INPUT *pInput);
void pelluna_web_screen(int *pcx, int *pcy);
// Sizes the canvas to the client area, its border and visibility.
void pelluna_web_canvas(int cx, int cy, int cxBorder, int bVisible);
// Texts are GBK, NUL-terminated.
void pelluna_web_title(const char *pszTitle);
void pelluna_web_alert(const char *pszText, const char *pszCaption);
// Puts the rectangle (x, y, w, h) of cx x cy RGBA pixels on the canvas.
void pelluna_web_put(const uint8_t *pRgba, int cx, int cy, int x, int y, int w, int h);
// Shows that WinMain returned nExitCode.
void pelluna_web_ended(int nExitCode);
// Compares the n words at pLayout with the page's own copy of them; on a
// difference the page stops the program with a message.
void pelluna_web_layout(const int32_t *pLayout, int n);
}

// Hands the input record's layout, kinds and flags to the page to check.
void WebCheckInputLayout(void);

// The window the canvas shows, or NULL.
HWND WebCanvasWindow(void);

#endif  // PELLUNA_PLATFORM_WEB_INTERNAL_H
