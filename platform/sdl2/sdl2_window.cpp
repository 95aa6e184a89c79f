// One borderless SDL window per top-level Win32 window. It covers the Win32
// outer rectangle; the one-pixel border and the client pixels are drawn
// straight onto SDL's window surface (on X11 a shared-memory image). When
// the surface has the client's pixel format, the client pixels live on it
// (PlatformWindowMovePixels), so drawing lands there and a present only
// sends the changed rectangle; otherwise that rectangle is copied first.
#include <stdlib.h>
#include <string.h>

#include "backend.h"
#include "sdl2_internal.h"
#include "window_state.h"

namespace {

const char kHwndKey[] = "pelluna.hwnd";  // SDL window data: the Win32 handle

// What the back end keeps per window (WINDOW_STATE::pBackend).
struct SDL2_WINDOW {
    SDL_Window *pWindow;
    SDL_Surface *pSurface;  // the window surface last drawn on, or NULL
    uint32_t *pLent;        // the client's place on pSurface while its pixels live there
    bool bStale;            // the screen may not show the client: redraw it whole
    RECT rcApplied;         // last outer rectangle given to SDL
    BOOL bVisible;          // last visibility given to SDL
    BOOL bTopmost;          // last always-on-top state given to SDL
    char *pszTitle;         // last ANSI title given to SDL (malloc), or NULL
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

// Asking SDL for the surface may free the one the client pixels live on, so
// they move back into the common part's memory first. False if they could not.
bool TakeBack(HWND hwnd, SDL2_WINDOW *pRec, const WINDOW_STATE *pState) {
    if (!Lent(pRec, pState)) return true;
    if (!PlatformWindowMovePixels(hwnd, NULL, 0)) return false;
    pRec->pLent = NULL;
    return true;
}

// Lets the client pixels live on a surface that holds them in their own format.
void Lend(HWND hwnd, SDL2_WINDOW *pRec, const WINDOW_STATE *pState, SDL_Surface *pSurface) {
    const int b = pState->cxBorder;
    if (pSurface->format->format != SDL_PIXELFORMAT_XRGB8888 || pSurface->pitch % 4 != 0 ||
        (uintptr_t)pSurface->pixels % 4 != 0 || b + pState->cxClient > pSurface->w ||
        b + pState->cyClient > pSurface->h) {
        return;
    }
    uint32_t *pClient = (uint32_t *)((Uint8 *)pSurface->pixels + (size_t)b * pSurface->pitch) + b;
    if (PlatformWindowMovePixels(hwnd, pClient, pSurface->pitch / 4)) pRec->pLent = pClient;
}

// The window's pixels, which SDL replaces when the window's size changes.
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

// Copies the client rectangle rc onto the surface, clipped to it; *pOut is
// where it went in surface coordinates. False when nothing was copied.
bool CopyClient(SDL_Surface *pSurface, const WINDOW_STATE *pState, const SDL_Rect &rc,
                SDL_Rect *pOut) {
    const int b = pState->cxBorder;
    SDL_Rect onSurface = {rc.x + b, rc.y + b, rc.w, rc.h};
    SDL_Rect all = {0, 0, pSurface->w, pSurface->h};
    if (!SDL_IntersectRect(&onSurface, &all, pOut)) return false;
    const uint32_t *pFrom =
        pState->pPixels + (size_t)(pOut->y - b) * (size_t)pState->cxPitch + (size_t)(pOut->x - b);
    Uint8 *pTo = (Uint8 *)pSurface->pixels + (size_t)pOut->y * (size_t)pSurface->pitch +
                 (size_t)pOut->x * pSurface->format->BytesPerPixel;
    // A plain row copy when the surface has the client's own format.
    return SDL_ConvertPixels(pOut->w, pOut->h, SDL_PIXELFORMAT_XRGB8888, pFrom, pState->cxPitch * 4,
                             pSurface->format->format, pTo, pSurface->pitch) == 0;
}

// The whole window: black border, then the client. A surface the client
// lives on already holds both, unless SDL has replaced it.
void Redraw(HWND hwnd, SDL2_WINDOW *pRec, const WINDOW_STATE *pState) {
    if (Lent(pRec, pState) && SDL_UpdateWindowSurface(pRec->pWindow) == 0) {
        pRec->bStale = false;
        return;
    }
    if (!TakeBack(hwnd, pRec, pState)) return;
    SDL_Surface *pSurface = WindowSurface(pRec);
    if (!pSurface) return;
    SDL_FillRect(pSurface, NULL, SDL_MapRGB(pSurface->format, 0, 0, 0));
    SDL_Rect client = {0, 0, pState->cxClient, pState->cyClient};
    SDL_Rect out;
    if (pState->pPixels) CopyClient(pSurface, pState, client, &out);
    Lend(hwnd, pRec, pState, pSurface);
    if (SDL_UpdateWindowSurface(pRec->pWindow) == 0) pRec->bStale = false;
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
        if (SDL_UpdateWindowSurfaceRects(pRec->pWindow, &out, 1) != 0) Redraw(hwnd, pRec, pState);
        return;
    }
    SDL_Surface *pSurface = WindowSurface(pRec);
    if (!pSurface) return;
    if (pRec->bStale) {
        Redraw(hwnd, pRec, pState);
        return;
    }
    SDL_Rect out;
    if (CopyClient(pSurface, pState, changed, &out))
        SDL_UpdateWindowSurfaceRects(pRec->pWindow, &out, 1);
}

void Sdl2WindowRedraw(HWND hwnd) {
    WINDOW_STATE *pState;
    SDL2_WINDOW *pRec = Record(hwnd, &pState);
    if (!pRec) return;
    pRec->bStale = true;
    if (pRec->bVisible) Redraw(hwnd, pRec, pState);
}
