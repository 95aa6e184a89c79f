// SPDX-License-Identifier: MIT
// SDL start-up, the clock and the screen size, and the back end's driver
// table.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "backend.h"
#include "sdl2_internal.h"

namespace {

bool g_bVideo;  // SDL_INIT_VIDEO succeeded

void SetHints(void) {
    // The first click on an unfocused window is a click, as on Windows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A small demonstration window has no business keeping the screen awake.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Ctrl+C and SIGTERM end the process instead of queueing SDL_QUIT,
    // which nothing here would read.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Closing the window is a window message; no application-wide quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "Pelluna");
    // A window this small is cheapest as a shared-memory image: an OpenGL
    // context costs several times more where the driver renders on the
    // processor (Xvfb, virtual machines, remote X) and gains nothing here.
    // The environment variable still overrides this.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

bool Has(const char *pszName) {
    const char *psz = SDL_getenv(pszName);
    return psz && *psz;
}

// Whether libwayland has a place to look for the compositor's socket:
// WAYLAND_DISPLAY as a path, or a name under XDG_RUNTIME_DIR. Without one
// it complains on standard error before failing.
bool WaylandCanLook(void) {
    if (Has("WAYLAND_DISPLAY") && SDL_getenv("WAYLAND_DISPLAY")[0] == '/') return true;
    return Has("XDG_RUNTIME_DIR");
}

// Unless the user names a driver, only drivers that can show a window are
// tried, and only where their display can exist: SDL would otherwise settle
// on its invisible offscreen driver.
bool ChooseDrivers(void) {
    if (Has("SDL_VIDEODRIVER")) return true;
    char szDrivers[64] = "";
    if (Has("DISPLAY")) SDL_strlcat(szDrivers, "x11,", sizeof(szDrivers));
    if (WaylandCanLook()) SDL_strlcat(szDrivers, "wayland,", sizeof(szDrivers));
    SDL_strlcat(szDrivers, "KMSDRM", sizeof(szDrivers));
    return SDL_SetHint(SDL_HINT_VIDEODRIVER, szDrivers) == SDL_TRUE;
}

// One line on why there is no window, and what would give one. SDL's own
// reason names only the last driver it tried, which says nothing here.
void SayNoDisplay(void) {
    if (Has("SDL_VIDEODRIVER")) {
        fprintf(stderr, "pelluna: no display through SDL_VIDEODRIVER=%s (%s)\n",
                SDL_getenv("SDL_VIDEODRIVER"), SDL_GetError());
        return;
    }
    std::string sWhy;
    for (const char *pszName : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (Has(pszName))
            sWhy += std::string(sWhy.empty() ? "" : " ") + pszName + "=" + SDL_getenv(pszName);
    }
    const char *pszNoRuntime =
        Has("WAYLAND_DISPLAY") && !WaylandCanLook() ? ", and XDG_RUNTIME_DIR is unset" : "";
    sWhy = sWhy.empty() ? " (DISPLAY and WAYLAND_DISPLAY are unset)"
                        : " (no answer from " + sWhy + pszNoRuntime + ")";
    fprintf(stderr,
            "pelluna: no X11 or Wayland display found%s; run it in a desktop session, or "
            "under a virtual X server: xvfb-run pelluna\n",
            sWhy.c_str());
}

}  // namespace

void Sdl2EnsureVideo(void) {
    if (g_bVideo) return;
    SetHints();
    if (!ChooseDrivers() || SDL_Init(SDL_INIT_VIDEO) != 0) {
        SayNoDisplay();
        exit(1);
    }
    // Keys arrive as key messages; SDL's text input (and its input method)
    // is not used.
    SDL_StopTextInput();
    // No SDL_Quit at exit: the windows are gone by then, and closing SDL's
    // second X connection (the one it wakes its own waits through) can read
    // back a BadWindow error for a wake-up sent to a window destroyed on the
    // main connection, which Xlib's default handler turns into exit code 1.
    // The process ends right after; the system closes both connections.
    g_bVideo = true;
}

DWORD BackendNow(void) { return SDL_GetTicks(); }

void BackendScreenSize(int *pcx, int *pcy) {
    Sdl2EnsureVideo();
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        mode.w = 0;
        mode.h = 0;
    }
    *pcx = mode.w;
    *pcy = mode.h;
}

const BACKEND g_Backend = {BackendWindowCreated, BackendWindowChanged, BackendWindowDestroyed,
                           BackendWindowPresent, BackendMessageBox};
