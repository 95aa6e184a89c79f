// SPDX-License-Identifier: MIT
// What the native program asks of the desktop before its window exists.
// Defined in platform/sdl2/sdl2_desktop.cpp; in-tree only, not installed.
#ifndef PELLUNA_PLATFORM_SDL2_DESKTOP_H
#define PELLUNA_PLATFORM_SDL2_DESKTOP_H

// The usable part of the first display (without panels and docks), in
// pixels. Opens the display first; without one, says so and exits with 1.
void Sdl2WorkArea(int *pcx, int *pcy);

// LoadBitmapA(any module, pszName) serves these 24-bit BGR rows (top-down,
// nStride bytes apart; copied) instead of the embedded resource.
void Sdl2SetBitmapResource(const char *pszName, int w, int h, const unsigned char *pBgr,
                           int nStride);

#endif  // PELLUNA_PLATFORM_SDL2_DESKTOP_H
