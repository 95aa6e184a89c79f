// SPDX-License-Identifier: MIT
// BackendWait: sleeps until input or the next timer due time, and turns SDL
// events into posted window messages. On X11 with the back end's own images
// it sleeps in poll on the X connection itself; elsewhere in
// SDL_WaitEventTimeout.
#include <poll.h>

#include "backend.h"
#include "sdl2_internal.h"
#include "sdl2_x11.h"
#include "window_state.h"

namespace {

// Key-message lParam bits.
const LPARAM kRepeatOne = 1;
const LPARAM kAltContext = (LPARAM)1 << 29;
const LPARAM kWasDown = (LPARAM)1 << 30;
const LPARAM kReleased = (LPARAM)1 << 31;

WPARAM MouseKeys(void) {
    Uint32 buttons = SDL_GetMouseState(NULL, NULL);
    WPARAM wParam = 0;
    if (buttons & SDL_BUTTON_LMASK) wParam |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) wParam |= MK_RBUTTON;
    return wParam;
}

// A press or release of the left or right button inside the client area.
bool OnButton(const SDL_MouseButtonEvent &ev) {
    HWND hwnd = Sdl2WindowHandle(ev.windowID);
    WINDOW_STATE *pState = PlatformWindowState(hwnd);
    if (!pState) return false;
    bool bDown = ev.type == SDL_MOUSEBUTTONDOWN;
    UINT uMsg;
    if (ev.button == SDL_BUTTON_LEFT) {
        uMsg = bDown ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    } else if (ev.button == SDL_BUTTON_RIGHT) {
        uMsg = bDown ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    } else {
        return false;
    }
    // The SDL window covers the outer rectangle; the client starts inside
    // the border.
    int x = ev.x - pState->cxBorder;
    int y = ev.y - pState->cxBorder;
    if (x < 0 || y < 0 || x >= pState->cxClient || y >= pState->cyClient) return false;
    return PostMessageA(hwnd, uMsg, MouseKeys(), MAKELPARAM(x, y)) != FALSE;
}

bool OnKey(const SDL_KeyboardEvent &ev) {
    HWND hwnd = Sdl2WindowHandle(ev.windowID);
    UINT vk = Sdl2VirtualKey(ev.keysym.sym);
    if (!hwnd || vk == 0) return false;
    bool bDown = ev.type == SDL_KEYDOWN;
    bool bAlt = (ev.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
    LPARAM lParam = kRepeatOne;
    if (bAlt) lParam |= kAltContext;
    if (!bDown) lParam |= kWasDown | kReleased;
    if (bDown && ev.repeat) lParam |= kWasDown;
    UINT uMsg = bDown ? (bAlt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (bAlt ? WM_SYSKEYUP : WM_KEYUP);
    return PostMessageA(hwnd, uMsg, vk, lParam) != FALSE;
}

bool OnWindowEvent(const SDL_WindowEvent &ev) {
    HWND hwnd = Sdl2WindowHandle(ev.windowID);
    if (!hwnd) return false;
    switch (ev.event) {
    case SDL_WINDOWEVENT_CLOSE:  // the window manager's close, as the system menu's
        return PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0) != FALSE;
    case SDL_WINDOWEVENT_SIZE_CHANGED: Sdl2WindowRedraw(hwnd); return false;
    case SDL_WINDOWEVENT_EXPOSED:
        // The screen is mended from the client pixels at once; the program
        // still gets its WM_PAINT, as on Windows.
        Sdl2WindowRedraw(hwnd);
        return InvalidateRect(hwnd, NULL, FALSE) != FALSE;
    default: return false;
    }
}

// True when the event left something for GetMessageA to pick up.
bool Translate(const SDL_Event &ev) {
    switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return OnButton(ev.button);
    case SDL_KEYDOWN:
    case SDL_KEYUP: return OnKey(ev.key);
    case SDL_WINDOWEVENT: return OnWindowEvent(ev.window);
    default: return false;
    }
}

// Events SDL has queued already. No pumping: every pump asks the X server
// for more, and the wait that got the first event has just pumped.
bool TranslateQueued(void) {
    bool bPosted = false;
    SDL_Event ev;
    while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
        bPosted = Translate(ev) || bPosted;
    return bPosted;
}

// While the server may still be reading an image, the X connection is not
// watched for up to this long: its completion event would otherwise wake
// the sleep a moment after every frame. Input that comes meanwhile is read
// when the sleep ends; before a due timer, so a click still changes the
// very frame it would have changed.
const Sint32 kQuietMs = 40;

// Pumps X, returning true when that posted something.
bool Pump(void) {
    SDL_PumpEvents();
    return TranslateQueued();
}

// The wait on X11 with the back end's own images: one poll per sleep, and
// a pump only when the connection has something or the sleep ends. Every
// return leaves the server done with the images (Sdl2X11Settle), so that
// the messages dispatched next may draw on them.
BOOL WaitOnX(BOOL bHasDue, DWORD dwDue, int fd) {
    bool bPumped = false;
    for (;;) {
        if (TranslateQueued() || (Sdl2X11EventsQueued() && Pump())) break;
        Sint32 nLeft = bHasDue ? (Sint32)(dwDue - BackendNow()) : -1;
        if (bHasDue && nLeft <= 0) {
            if (!bPumped) Pump();  // late or due: take what has come first
            break;
        }
        bool bQuiet = Sdl2X11PutInFlight();
        if (bQuiet && (nLeft < 0 || nLeft > kQuietMs)) nLeft = kQuietMs;
        Sdl2X11Flush();
        struct pollfd pfd = {fd, POLLIN, 0};
        int n = poll(&pfd, bQuiet ? 0 : 1, nLeft);
        bPumped = n > 0 || bQuiet;
        if (bPumped && Pump()) break;
    }
    Sdl2X11Settle();
    return TRUE;
}

}  // namespace

BOOL BackendWait(BOOL bHasDue, DWORD dwDue) {
    if (Sdl2LiveWindows() == 0) {
        // No window, no input: only a due time can end the wait.
        if (!bHasDue) return FALSE;
        Sint32 nLeft = (Sint32)(dwDue - BackendNow());
        if (nLeft > 0) SDL_Delay((Uint32)nLeft);
        return TRUE;
    }
    int fd = Sdl2X11Fd();
    if (fd >= 0) return WaitOnX(bHasDue, dwDue, fd);
    for (;;) {
        Sint32 nLeft = bHasDue ? (Sint32)(dwDue - BackendNow()) : 0;
        if (bHasDue && nLeft <= 0) {
            // Late already: take what has come, so input is read even when
            // every tick overruns its period.
            SDL_PumpEvents();
            TranslateQueued();
            return TRUE;
        }
        // One sleep in the X connection's poll until an event or the due
        // time; SDL pumps what has arrived on the way.
        SDL_Event ev;
        int got = bHasDue ? SDL_WaitEventTimeout(&ev, nLeft) : SDL_WaitEvent(&ev);
        if (got) {
            bool bPosted = Translate(ev);
            if (TranslateQueued() || bPosted) return TRUE;
        } else if (bHasDue && (Sint32)(dwDue - BackendNow()) <= 0) {
            return TRUE;  // due, and nothing came
        }
    }
}
