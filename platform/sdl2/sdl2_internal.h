// SPDX-License-Identifier: MIT
// What the SDL2 back end's files share. Only this back end sees SDL.
#ifndef PELLUNA_PLATFORM_SDL2_INTERNAL_H
#define PELLUNA_PLATFORM_SDL2_INTERNAL_H

#include <SDL.h>

#include "pelluna/win32.h"

// Starts SDL's video on first use. Without a display it prints one line on
// standard error and ends the process with code 1: Win32 has no way to
// report that, so the program cannot go on.
void Sdl2EnsureVideo(void);

// Win32 virtual-key code of an SDL key, 0 for keys the program never sees.
UINT Sdl2VirtualKey(SDL_Keycode sym);

// UTF-8 copy of an ANSI (code page 936) text; caller releases it with
// SDL_free. Falls back to a plain copy when the conversion is unavailable.
char *Sdl2Utf8FromAnsi(const char *psz);

// The Win32 window an SDL window stands for, or NULL.
HWND Sdl2WindowHandle(Uint32 idWindow);

// Draws the whole window again: the screen lost what it showed (exposed)
// or SDL replaced the window's pixels (resized).
void Sdl2WindowRedraw(HWND hwnd);

// Number of SDL windows alive: with none, no input can ever arrive.
int Sdl2LiveWindows(void);

#endif  // PELLUNA_PLATFORM_SDL2_INTERNAL_H
