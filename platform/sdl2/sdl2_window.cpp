// SPDX-License-Identifier: MIT
// One borderless SDL window per top-level Win32 window. It covers the Win32
// outer rectangle; the one-pixel border and the client pixels are drawn
// straight onto the window's screen: on X11 with MIT-SHM a shared-memory
// image of the back end's own (sdl2_x11.h), else SDL's window surface. When
// the screen has the client's pixel format, the client pixels live on it
// (PlatformWindowMovePixels), so drawing lands there and a present only
// sends the changed rectangle; otherwise that rectangle is copied first.
#include <stdlib.h>
#include <string.h>

#include "backend.h"
#include "sdl2_internal.h"
#include "sdl2_x11.h"
#include "window_state.h"

namespace {

const char kHwndKey[] = "pelluna.hwnd";  // SDL window data: the Win32 handle

// What the back end keeps per window (WINDOW_STATE::pBackend).
struct SDL2_WINDOW {
    SDL_Window *pWindow;
    SDL_Surface *pSurface;   // the window surface last drawn on, or NULL
    SDL2_X11_IMAGE *pImage;  // the window's own X11 image, or NULL
    bool bSurfaceOnly;       // no X11 image to be had: SDL's surface serves
    uint32_t *pLent;         // the client's place on the screen while its pixels live there
    bool bStale;             // the screen may not show the client: redraw it whole
    RECT rcApplied;          // last outer rectangle given to SDL
    BOOL bVisible;           // last visibility given to SDL
    BOOL bTopmost;           // last always-on-top state given to SDL
    char *pszTitle;          // last ANSI title given to SDL (malloc), or NULL
};

int g_nLive;  // SDL2_WINDOW records alive

int Width(const RECT &rc) { return rc.right - rc.left > 0 ? rc.right - rc.left : 1; }
int Height(const RECT &rc) { return rc.bottom - rc.top > 0 ? rc.bottom - rc.top : 1; }

SDL2_WINDOW *Record(HWND hwnd, WINDOW_STATE **ppState) {
    WINDOW_STATE *pState = PlatformWindowState(hwnd);
    if (ppState) *ppState = pState;
    return pState ? (SDL2_WINDOW *)pState->pBackend : NULL;
}

// True while the client pixels live on the window surface. The common part
// takes them back itself when the client is resized.
bool Lent(SDL2_WINDOW *pRec, const WINDOW_STATE *pState) {
    if (pRec->pLent && pState->pPixels != pRec->pLent) pRec->pLent = NULL;
    return pRec->pLent != NULL;
}

// Asking for the screen may free the one the client pixels live on, so they
// move back into the common part's memory first. False if they could not.
bool TakeBack(HWND hwnd, SDL2_WINDOW *pRec, const WINDOW_STATE *pState) {
    if (!Lent(pRec, pState)) return true;
    if (!PlatformWindowMovePixels(hwnd, NULL, 0)) return false;
    pRec->pLent = NULL;
    return true;
}

// Where the window's pixels go: its own X11 image where it can have one,
// else SDL's window surface.
struct SCREEN {
    Uint8 *pPixels;
    int cbPitch;
    int cx;
    int cy;
    Uint32 format;
    SDL_Surface *pSurface;  // NULL for the X11 image
};

// SDL's window surface, which SDL replaces when the window's size changes.
// A driver without a framebuffer of its own (Wayland) gets one through
// SDL's accelerated renderer instead.
SDL_Surface *WindowSurface(SDL2_WINDOW *pRec) {
    SDL_Surface *pSurface = SDL_GetWindowSurface(pRec->pWindow);
    if (!pSurface) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
        pSurface = SDL_GetWindowSurface(pRec->pWindow);
    }
    if (pSurface != pRec->pSurface) pRec->bStale = true;
    pRec->pSurface = pSurface;
    return pSurface;
}

// Sends rc of the screen (window coordinates) to the display, clipped to
// it; the whole window when prc is NULL. False when SDL has replaced its
// surface.
bool Send(SDL2_WINDOW *pRec, const SDL_Rect *prc) {
    if (pRec->pImage) {
        int cbPitch;
        SDL_Rect all = {0, 0, 0, 0}, rc;
        Sdl2X11ImagePixels(pRec->pImage, &cbPitch, &all.w, &all.h);
        if (!prc) prc = &all;
        if (SDL_IntersectRect(prc, &all, &rc)) Sdl2X11ImagePut(pRec->pImage, rc);
        return true;
    }
    if (prc) return SDL_UpdateWindowSurfaceRects(pRec->pWindow, prc, 1) == 0;
    return SDL_UpdateWindowSurface(pRec->pWindow) == 0;
}

// True while the X11 image has the window's size (or there is none).
bool ImageFits(const SDL2_WINDOW *pRec) {
    if (!pRec->pImage) return true;
    int cbPitch, cx, cy;
    Sdl2X11ImagePixels(pRec->pImage, &cbPitch, &cx, &cy);
    return cx == Width(pRec->rcApplied) && cy == Height(pRec->rcApplied);
}

// The X11 image at the window's size, made anew when the size changed;
// NULL once the window has had to do without one.
SDL2_X11_IMAGE *Image(SDL2_WINDOW *pRec) {
    if (pRec->bSurfaceOnly) return NULL;
    int cx = Width(pRec->rcApplied), cy = Height(pRec->rcApplied);
    if (pRec->pImage) {
        if (ImageFits(pRec)) return pRec->pImage;
        Sdl2X11ImageFree(pRec->pImage);
    }
    pRec->pImage = Sdl2X11ImageNew(pRec->pWindow, cx, cy);
    pRec->bSurfaceOnly = pRec->pImage == NULL;
    pRec->bStale = true;
    return pRec->pImage;
}

// Asking for the screen may free the one the client pixels live on: take
// them back first (TakeBack).
bool Screen(SDL2_WINDOW *pRec, SCREEN *pScreen) {
    if (SDL2_X11_IMAGE *pImage = Image(pRec)) {
        pScreen->pPixels =
            (Uint8 *)Sdl2X11ImagePixels(pImage, &pScreen->cbPitch, &pScreen->cx, &pScreen->cy);
        pScreen->format = SDL_PIXELFORMAT_XRGB8888;
        pScreen->pSurface = NULL;
        return true;
    }
    SDL_Surface *pSurface = WindowSurface(pRec);
    if (!pSurface) return false;
    *pScreen = {(Uint8 *)pSurface->pixels, pSurface->pitch, pSurface->w, pSurface->h,
                pSurface->format->format,  pSurface};
    return true;
}

// Lets the client pixels live on a screen that holds them in their own format.
void Lend(HWND hwnd, SDL2_WINDOW *pRec, const WINDOW_STATE *pState, const SCREEN &screen) {
    const int b = pState->cxBorder;
    if (screen.format != SDL_PIXELFORMAT_XRGB8888 || screen.cbPitch % 4 != 0 ||
        (uintptr_t)screen.pPixels % 4 != 0 || b + pState->cxClient > screen.cx ||
        b + pState->cyClient > screen.cy) {
        return;
    }
    uint32_t *pClient = (uint32_t *)(screen.pPixels + (size_t)b * (size_t)screen.cbPitch) + b;
    if (PlatformWindowMovePixels(hwnd, pClient, screen.cbPitch / 4)) pRec->pLent = pClient;
}

// Copies the client rectangle rc onto the screen, clipped to it; *pOut is
// where it went in window coordinates. False when nothing was copied.
bool CopyClient(const SCREEN &screen, const WINDOW_STATE *pState, const SDL_Rect &rc,
                SDL_Rect *pOut) {
    const int b = pState->cxBorder;
    SDL_Rect onScreen = {rc.x + b, rc.y + b, rc.w, rc.h};
    SDL_Rect all = {0, 0, screen.cx, screen.cy};
    if (!SDL_IntersectRect(&onScreen, &all, pOut)) return false;
    const uint32_t *pFrom =
        pState->pPixels + (size_t)(pOut->y - b) * (size_t)pState->cxPitch + (size_t)(pOut->x - b);
    Uint8 *pTo = screen.pPixels + (size_t)pOut->y * (size_t)screen.cbPitch +
                 (size_t)pOut->x * SDL_BYTESPERPIXEL(screen.format);
    // A plain row copy when the screen has the client's own format.
    return SDL_ConvertPixels(pOut->w, pOut->h, SDL_PIXELFORMAT_XRGB8888, pFrom, pState->cxPitch * 4,
                             screen.format, pTo, screen.cbPitch) == 0;
}

void FillBlack(const SCREEN &screen) {
    if (screen.pSurface) {
        SDL_FillRect(screen.pSurface, NULL, SDL_MapRGB(screen.pSurface->format, 0, 0, 0));
        return;
    }
    for (int y = 0; y < screen.cy; ++y)
        memset(screen.pPixels + (size_t)y * (size_t)screen.cbPitch, 0, (size_t)screen.cx * 4);
}

// The whole window: black border, then the client. A screen the client
// lives on already holds both, unless it has been replaced.
void Redraw(HWND hwnd, SDL2_WINDOW *pRec, const WINDOW_STATE *pState) {
    if (Lent(pRec, pState) && ImageFits(pRec) && Send(pRec, NULL)) {
        pRec->bStale = false;
        return;
    }
    if (!TakeBack(hwnd, pRec, pState)) return;
    SCREEN screen;
    if (!Screen(pRec, &screen)) return;
    Sdl2X11Settle();  // the server may still be reading the pixels about to change
    FillBlack(screen);
    SDL_Rect client = {0, 0, pState->cxClient, pState->cyClient};
    SDL_Rect out;
    if (pState->pPixels) CopyClient(screen, pState, client, &out);
    Lend(hwnd, pRec, pState, screen);
    if (Send(pRec, NULL)) pRec->bStale = false;
}

void ApplyTitle(SDL2_WINDOW *pRec, const char *pszTitle) {
    if (!pszTitle) pszTitle = "";
    if (pRec->pszTitle && strcmp(pRec->pszTitle, pszTitle) == 0) return;
    free(pRec->pszTitle);
    pRec->pszTitle = strdup(pszTitle);
    char *pszUtf8 = Sdl2Utf8FromAnsi(pszTitle);
    SDL_SetWindowTitle(pRec->pWindow, pszUtf8);
    SDL_free(pszUtf8);
}

void ApplyPlacement(SDL2_WINDOW *pRec, const RECT &rc) {
    const RECT &old = pRec->rcApplied;
    if (Width(rc) != Width(old) || Height(rc) != Height(old)) {
        SDL_SetWindowSize(pRec->pWindow, Width(rc), Height(rc));
        pRec->bStale = true;
    }
    if (rc.left != old.left || rc.top != old.top)
        SDL_SetWindowPosition(pRec->pWindow, rc.left, rc.top);
    pRec->rcApplied = rc;
}

void ApplyVisibility(HWND hwnd, SDL2_WINDOW *pRec, const WINDOW_STATE *pState) {
    if (pState->bVisible == pRec->bVisible) return;
    pRec->bVisible = pState->bVisible;
    if (!pState->bVisible) {
        SDL_HideWindow(pRec->pWindow);
        return;
    }
    SDL_ShowWindow(pRec->pWindow);
    Redraw(hwnd, pRec, pState);
}

}  // namespace

HWND Sdl2WindowHandle(Uint32 idWindow) {
    SDL_Window *pWindow = SDL_GetWindowFromID(idWindow);
    return pWindow ? (HWND)SDL_GetWindowData(pWindow, kHwndKey) : NULL;
}

int Sdl2LiveWindows(void) { return g_nLive; }

void BackendWindowCreated(HWND hwnd) {
    WINDOW_STATE *pState = PlatformWindowState(hwnd);
    if (!pState) return;
    Sdl2EnsureVideo();
    const RECT &rc = pState->rcWindow;
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
    if (pState->bTopmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    char *pszUtf8 = Sdl2Utf8FromAnsi(pState->pszTitle ? pState->pszTitle : "");
    SDL_Window *pWindow = SDL_CreateWindow(pszUtf8, rc.left, rc.top, Width(rc), Height(rc), flags);
    SDL_free(pszUtf8);
    if (!pWindow) return;  // the Win32 window lives on, unseen
    SDL2_WINDOW *pRec = (SDL2_WINDOW *)calloc(1, sizeof(SDL2_WINDOW));
    if (!pRec) {
        SDL_DestroyWindow(pWindow);
        return;
    }
    pRec->pWindow = pWindow;
    pRec->bStale = true;
    pRec->rcApplied = rc;
    pRec->bTopmost = pState->bTopmost;
    pRec->pszTitle = strdup(pState->pszTitle ? pState->pszTitle : "");
    SDL_SetWindowData(pWindow, kHwndKey, hwnd);
    pState->pBackend = pRec;
    ++g_nLive;
    BackendWindowChanged(hwnd);
}

void BackendWindowChanged(HWND hwnd) {
    WINDOW_STATE *pState;
    SDL2_WINDOW *pRec = Record(hwnd, &pState);
    if (!pRec) return;
    ApplyTitle(pRec, pState->pszTitle);
    ApplyPlacement(pRec, pState->rcWindow);
    if (pState->bTopmost != pRec->bTopmost) {
        SDL_SetWindowAlwaysOnTop(pRec->pWindow, pState->bTopmost ? SDL_TRUE : SDL_FALSE);
        pRec->bTopmost = pState->bTopmost;
    }
    ApplyVisibility(hwnd, pRec, pState);
}

void BackendWindowDestroyed(HWND hwnd) {
    WINDOW_STATE *pState;
    SDL2_WINDOW *pRec = Record(hwnd, &pState);
    if (!pRec) return;
    TakeBack(hwnd, pRec, pState);
    Sdl2X11ImageFree(pRec->pImage);
    SDL_DestroyWindow(pRec->pWindow);  // takes its surface along
    free(pRec->pszTitle);
    free(pRec);
    pState->pBackend = NULL;
    --g_nLive;
}

void BackendWindowPresent(HWND hwnd, const RECT *prc) {
    WINDOW_STATE *pState;
    SDL2_WINDOW *pRec = Record(hwnd, &pState);
    if (!pRec || !pState->pPixels || !pRec->bVisible) return;  // showing redraws anyway
    if (pRec->bStale) {
        Redraw(hwnd, pRec, pState);
        return;
    }
    // Only the changed rectangle is sent, clipped to the client.
    SDL_Rect client = {0, 0, pState->cxClient, pState->cyClient};
    SDL_Rect changed = client;
    if (prc) {
        SDL_Rect asked = {prc->left, prc->top, prc->right - prc->left, prc->bottom - prc->top};
        if (!SDL_IntersectRect(&asked, &client, &changed)) return;
    }
    if (Lent(pRec, pState)) {
        const int b = pState->cxBorder;
        SDL_Rect out = {changed.x + b, changed.y + b, changed.w, changed.h};
        // It fails once SDL has replaced the surface (resized): then all again.
        if (!Send(pRec, &out)) Redraw(hwnd, pRec, pState);
        return;
    }
    SCREEN screen;
    if (!Screen(pRec, &screen)) return;
    if (pRec->bStale) {
        Redraw(hwnd, pRec, pState);
        return;
    }
    Sdl2X11Settle();  // the server may still be reading the pixels about to change
    SDL_Rect out;
    if (CopyClient(screen, pState, changed, &out)) Send(pRec, &out);
}

void Sdl2WindowRedraw(HWND hwnd) {
    WINDOW_STATE *pState;
    SDL2_WINDOW *pRec = Record(hwnd, &pState);
    if (!pRec) return;
    pRec->bStale = true;
    if (pRec->bVisible) Redraw(hwnd, pRec, pState);
}
