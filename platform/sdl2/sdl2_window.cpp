// One borderless SDL window per top-level Win32 window. It covers the Win32
// outer rectangle; the one-pixel border is drawn here, the client pixels go
// to a streaming texture in their own format (XRGB8888, bytes blue, green,
// red, unused), so nothing is converted on the way to the screen.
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
    SDL_Renderer *pRenderer;
    SDL_Texture *pTexture;  // cxTexture x cyTexture, NULL while the client is empty
    int cxTexture;
    int cyTexture;
    RECT rcApplied;  // last outer rectangle given to SDL
    BOOL bVisible;   // last visibility given to SDL
    BOOL bTopmost;   // last always-on-top state given to SDL
    char *pszTitle;  // last ANSI title given to SDL (malloc), or NULL
};

int g_nLive;  // SDL2_WINDOW records alive

int Width(const RECT &rc) { return rc.right - rc.left > 0 ? rc.right - rc.left : 1; }
int Height(const RECT &rc) { return rc.bottom - rc.top > 0 ? rc.bottom - rc.top : 1; }

SDL2_WINDOW *Record(HWND hwnd, WINDOW_STATE **ppState) {
    WINDOW_STATE *pState = PlatformWindowState(hwnd);
    if (ppState) *ppState = pState;
    return pState ? (SDL2_WINDOW *)pState->pBackend : NULL;
}

// A texture of the client's size; the old one goes when the size changed.
void FitTexture(SDL2_WINDOW *pRec, const WINDOW_STATE *pState) {
    if (pRec->pTexture && pRec->cxTexture == pState->cxClient &&
        pRec->cyTexture == pState->cyClient)
        return;
    if (pRec->pTexture) SDL_DestroyTexture(pRec->pTexture);
    pRec->pTexture = NULL;
    pRec->cxTexture = 0;
    pRec->cyTexture = 0;
    if (pState->cxClient <= 0 || pState->cyClient <= 0) return;
    pRec->pTexture =
        SDL_CreateTexture(pRec->pRenderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                          pState->cxClient, pState->cyClient);
    if (!pRec->pTexture) return;
    SDL_SetTextureBlendMode(pRec->pTexture, SDL_BLENDMODE_NONE);
    pRec->cxTexture = pState->cxClient;
    pRec->cyTexture = pState->cyClient;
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
    if (Width(rc) != Width(old) || Height(rc) != Height(old))
        SDL_SetWindowSize(pRec->pWindow, Width(rc), Height(rc));
    if (rc.left != old.left || rc.top != old.top)
        SDL_SetWindowPosition(pRec->pWindow, rc.left, rc.top);
    pRec->rcApplied = rc;
}

// Border black, client from the texture.
void Draw(SDL2_WINDOW *pRec, const WINDOW_STATE *pState) {
    SDL_SetRenderDrawColor(pRec->pRenderer, 0, 0, 0, 255);
    SDL_RenderClear(pRec->pRenderer);
    if (pRec->pTexture) {
        SDL_Rect dst = {pState->cxBorder, pState->cxBorder, pRec->cxTexture, pRec->cyTexture};
        SDL_RenderCopy(pRec->pRenderer, pRec->pTexture, NULL, &dst);
    }
    SDL_RenderPresent(pRec->pRenderer);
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
    SDL_Renderer *pRenderer = SDL_CreateRenderer(pWindow, -1, 0);
    if (!pRenderer) {
        SDL_DestroyWindow(pWindow);
        return;
    }
    SDL2_WINDOW *pRec = (SDL2_WINDOW *)calloc(1, sizeof(SDL2_WINDOW));
    if (!pRec) {
        SDL_DestroyRenderer(pRenderer);
        SDL_DestroyWindow(pWindow);
        return;
    }
    pRec->pWindow = pWindow;
    pRec->pRenderer = pRenderer;
    pRec->rcApplied = rc;
    pRec->bTopmost = pState->bTopmost;
    pRec->pszTitle = strdup(pState->pszTitle ? pState->pszTitle : "");
    SDL_SetWindowData(pWindow, kHwndKey, hwnd);
    pState->pBackend = pRec;
    ++g_nLive;
    FitTexture(pRec, pState);
    BackendWindowChanged(hwnd);
}

void BackendWindowChanged(HWND hwnd) {
    WINDOW_STATE *pState;
    SDL2_WINDOW *pRec = Record(hwnd, &pState);
    if (!pRec) return;
    ApplyTitle(pRec, pState->pszTitle);
    ApplyPlacement(pRec, pState->rcWindow);
    FitTexture(pRec, pState);
    if (pState->bTopmost != pRec->bTopmost) {
        SDL_SetWindowAlwaysOnTop(pRec->pWindow, pState->bTopmost ? SDL_TRUE : SDL_FALSE);
        pRec->bTopmost = pState->bTopmost;
    }
    if (pState->bVisible != pRec->bVisible) {
        if (pState->bVisible) {
            SDL_ShowWindow(pRec->pWindow);
        } else {
            SDL_HideWindow(pRec->pWindow);
        }
        pRec->bVisible = pState->bVisible;
    }
}

void BackendWindowDestroyed(HWND hwnd) {
    WINDOW_STATE *pState;
    SDL2_WINDOW *pRec = Record(hwnd, &pState);
    if (!pRec) return;
    if (pRec->pTexture) SDL_DestroyTexture(pRec->pTexture);
    SDL_DestroyRenderer(pRec->pRenderer);
    SDL_DestroyWindow(pRec->pWindow);
    free(pRec->pszTitle);
    free(pRec);
    pState->pBackend = NULL;
    --g_nLive;
}

void BackendWindowPresent(HWND hwnd, const RECT *prc) {
    WINDOW_STATE *pState;
    SDL2_WINDOW *pRec = Record(hwnd, &pState);
    if (!pRec || !pState->pPixels) return;
    FitTexture(pRec, pState);
    if (!pRec->pTexture) return;
    // Only the changed rows and columns go up, clipped to the client.
    SDL_Rect client = {0, 0, pRec->cxTexture, pRec->cyTexture};
    SDL_Rect changed = client;
    if (prc) {
        SDL_Rect asked = {prc->left, prc->top, prc->right - prc->left, prc->bottom - prc->top};
        if (!SDL_IntersectRect(&asked, &client, &changed)) return;
    }
    const uint32_t *pFirst =
        pState->pPixels + (size_t)changed.y * (size_t)pRec->cxTexture + (size_t)changed.x;
    SDL_UpdateTexture(pRec->pTexture, &changed, pFirst, pRec->cxTexture * 4);
    if (pRec->bVisible) Draw(pRec, pState);
}
