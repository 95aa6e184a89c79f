// SPDX-License-Identifier: MIT
// BackendWait: hands control to the browser until input or the next due
// time, then turns the page's queued input into posted window messages.
#include "backend.h"
#include "web_internal.h"
#include "window_state.h"

namespace {

// Key-message lParam bits.
const LPARAM kRepeatOne = 1;
const LPARAM kAltContext = (LPARAM)1 << 29;
const LPARAM kWasDown = (LPARAM)1 << 30;
const LPARAM kReleased = (LPARAM)1 << 31;

// Kept between inputs because each button message carries the whole held set, not just the button
// that changed.
WPARAM g_wButtons;  // MK_ bits of the buttons held down

bool OnButton(HWND hwnd, const WEB_INPUT &in) {
    const WINDOW_STATE *pState = PlatformWindowState(hwnd);
    if (!pState || in.x < 0 || in.y < 0 || in.x >= pState->cxClient || in.y >= pState->cyClient)
        return false;
    bool bDown = in.nKind == WEB_BUTTON_DOWN;
    bool bLeft = in.nCode == 0;
    WPARAM wBit = bLeft ? MK_LBUTTON : MK_RBUTTON;
    // Updated before posting, so a press includes its own bit and a release does not: with left
    // held, pressing right gives MK_LBUTTON | MK_RBUTTON.
    g_wButtons = bDown ? (g_wButtons | wBit) : (g_wButtons & ~wBit);
    UINT uMsg =
        bLeft ? (bDown ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (bDown ? WM_RBUTTONDOWN : WM_RBUTTONUP);
    return PostMessageA(hwnd, uMsg, g_wButtons, MAKELPARAM(in.x, in.y)) != FALSE;
}

// Builds lParam without a scan code: an auto-repeated press with Alt sets bits 0, 29 and 30,
// 0x60000001.
bool OnKey(HWND hwnd, const WEB_INPUT &in) {
    bool bDown = in.nKind == WEB_KEY_DOWN;
    bool bAlt = (in.nFlags & kWebKeyAlt) != 0;
    LPARAM lParam = kRepeatOne;
    if (bAlt) lParam |= kAltContext;
    if (!bDown) lParam |= kWasDown | kReleased;
    if (bDown && (in.nFlags & kWebKeyRepeat)) lParam |= kWasDown;
    UINT uMsg = bDown ? (bAlt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (bAlt ? WM_SYSKEYUP : WM_KEYUP);
    return PostMessageA(hwnd, uMsg, (WPARAM)in.nCode, lParam) != FALSE;
}

// True when the input left something for GetMessageA to pick up.
bool Translate(const WEB_INPUT &in) {
    HWND hwnd = WebCanvasWindow();
    if (!hwnd) return false;
    switch (in.nKind) {
    case WEB_BUTTON_DOWN:
    // Button 0 is left and 2 is right; others are dropped here, so OnButton can take any nonzero
    // code as right.
    case WEB_BUTTON_UP: return (in.nCode == 0 || in.nCode == 2) && OnButton(hwnd, in);
    case WEB_KEY_DOWN:
    case WEB_KEY_UP: return in.nCode > 0 && in.nCode < 255 && OnKey(hwnd, in);
    default: return false;
    }
}

// Translate stands left of || so that it runs for every record; the other way round, the first
// posted message would leave later records read but untranslated.
bool TranslatePending(void) {
    bool bPosted = false;
    WEB_INPUT in;
    while (pelluna_web_next_input(&in)) bPosted = Translate(in) || bPosted;
    return bPosted;
}

}  // namespace

// The order is fixed by what the page expects: record size, five offsets, four kinds, two flags.
void WebCheckInputLayout(void) {
    static const int32_t s_aLayout[] = {(int32_t)sizeof(WEB_INPUT),
                                        (int32_t)offsetof(WEB_INPUT, nKind),
                                        (int32_t)offsetof(WEB_INPUT, x),
                                        (int32_t)offsetof(WEB_INPUT, y),
                                        (int32_t)offsetof(WEB_INPUT, nCode),
                                        (int32_t)offsetof(WEB_INPUT, nFlags),
                                        WEB_BUTTON_DOWN,
                                        WEB_BUTTON_UP,
                                        WEB_KEY_DOWN,
                                        WEB_KEY_UP,
                                        kWebKeyAlt,
                                        kWebKeyRepeat};
    pelluna_web_layout(s_aLayout, (int)(sizeof(s_aLayout) / sizeof(s_aLayout[0])));
}

// FALSE only when there is neither a window nor a due time; TRUE does not promise that a message
// was posted.
BOOL BackendWait(BOOL bHasDue, DWORD dwDue) {
    // Without a window nothing can be input; only a due time ends the wait.
    bool bInput = WebCanvasWindow() != NULL;
    if (!bInput && !bHasDue) return FALSE;
    // Input already queued is posted without waiting.
    if (bInput && TranslatePending()) return TRUE;
    pelluna_web_wait(bHasDue, dwDue);
    // Posts what arrived during the wait; the result is ignored because the due time may have
    // ended it instead.
    if (bInput) TranslatePending();
    return TRUE;
}
