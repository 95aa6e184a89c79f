// SPDX-License-Identifier: MIT
// What the native program's main() sets up before WinMain: the work area
// for fitting its picture, and the picture served for the embedded one.
#include "pelluna/sdl2_desktop.h"

#include "backend.h"
#include "platform_control.h"
#include "sdl2_internal.h"

void Sdl2WorkArea(int *pcx, int *pcy) {
    Sdl2EnsureVideo();
    SDL_Rect rc;
    if (SDL_GetDisplayUsableBounds(0, &rc) != 0) {
        BackendScreenSize(pcx, pcy);
        return;
    }
    *pcx = rc.w;
    *pcy = rc.h;
}

void Sdl2SetBitmapResource(const char *pszName, int w, int h, const unsigned char *pBgr,
                           int nStride) {
    PlatformSetBitmapOverride(pszName, w, h, pBgr, nStride);
}
