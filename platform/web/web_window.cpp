// SPDX-License-Identifier: MIT
// The page's one canvas shows the first top-level window; its client pixels
// go up through putImageData, the one-pixel border is the canvas's own CSS
// border. Windows made while the canvas is taken live on unseen.
#include <stdlib.h>
#include <string.h>

#include "backend.h"
#include "web_internal.h"
#include "web_rgba.h"
#include "window_state.h"

namespace {

HWND g_hwndCanvas;  // the window on the canvas, or NULL
uint8_t *g_pRgba;   // its client pixels as RGBA (malloc), or NULL
size_t g_cbRgba;    // size of g_pRgba
char *g_pszTitle;   // last title given to the page (malloc), or NULL
int g_cxCanvas;     // the canvas's size as last given, 0 x 0 before the first
int g_cyCanvas;

void Apply(HWND hwnd, const WINDOW_STATE *pState) {
    pelluna_web_canvas(pState->cxClient, pState->cyClient, pState->cxBorder, pState->bVisible);
    // A new canvas size clears the canvas; presents carry only pixels that
    // changed, so the whole client goes up again.
    if (pState->cxClient != g_cxCanvas || pState->cyClient != g_cyCanvas) {
        g_cxCanvas = pState->cxClient;
        g_cyCanvas = pState->cyClient;
        BackendWindowPresent(hwnd, NULL);
    }
    const char *pszTitle = pState->pszTitle ? pState->pszTitle : "";
    if (g_pszTitle && strcmp(g_pszTitle, pszTitle) == 0) return;
    free(g_pszTitle);
    g_pszTitle = strdup(pszTitle);
    pelluna_web_title(pszTitle);
}

bool FitBuffer(const WINDOW_STATE *pState) {
    size_t cb = (size_t)pState->cxClient * (size_t)pState->cyClient * 4;
    if (cb == g_cbRgba) return g_pRgba != NULL;
    free(g_pRgba);
    g_pRgba = (uint8_t *)malloc(cb);
    g_cbRgba = g_pRgba ? cb : 0;
    return g_pRgba != NULL;
}

}  // namespace

HWND WebCanvasWindow(void) { return g_hwndCanvas; }

void BackendWindowCreated(HWND hwnd) {
    const WINDOW_STATE *pState = PlatformWindowState(hwnd);
    if (!pState || g_hwndCanvas) return;
    g_hwndCanvas = hwnd;
    Apply(hwnd, pState);
}

void BackendWindowChanged(HWND hwnd) {
    const WINDOW_STATE *pState = PlatformWindowState(hwnd);
    if (!pState || hwnd != g_hwndCanvas) return;
    Apply(hwnd, pState);
}

void BackendWindowDestroyed(HWND hwnd) {
    if (hwnd != g_hwndCanvas) return;
    pelluna_web_canvas(0, 0, 0, FALSE);
    free(g_pRgba);
    g_pRgba = NULL;
    g_cbRgba = 0;
    free(g_pszTitle);
    g_pszTitle = NULL;
    g_hwndCanvas = NULL;
    g_cxCanvas = 0;
    g_cyCanvas = 0;
}

void BackendWindowPresent(HWND hwnd, const RECT *prc) {
    const WINDOW_STATE *pState = PlatformWindowState(hwnd);
    if (!pState || hwnd != g_hwndCanvas || !pState->pPixels) return;
    int cx = pState->cxClient, cy = pState->cyClient;
    if (cx <= 0 || cy <= 0 || !FitBuffer(pState)) return;
    // Only the changed rectangle, clipped to the client, is converted and put.
    RECT rc;
    if (!WebRgbaRect(pState, prc, g_pRgba, &rc)) return;
    pelluna_web_put(g_pRgba, cx, cy, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}
