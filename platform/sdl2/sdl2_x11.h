// SPDX-License-Identifier: MIT
// The X11 side of the SDL2 back end: where SDL runs on X11 with MIT-SHM, a
// window's pixels live in a shared-memory image of the back end's own, sent
// with XShmPutImage. SDL's window surface waits for the server after every
// present (XSync), which costs a sleep and a wake-up per frame; here the
// server's completion event is only taken in passing, and a round trip is
// made only when a later draw would otherwise race the server's reading.
// This header keeps X11's own names out of the other files.
#ifndef PELLUNA_PLATFORM_SDL2_X11_H
#define PELLUNA_PLATFORM_SDL2_X11_H

#include <SDL.h>
#include <stdint.h>

struct SDL2_X11_IMAGE;

// A cx x cy image for the window with pixels 0x00RRGGBB (bytes blue, green,
// red, unused), or NULL where that cannot be had (another video driver, no
// MIT-SHM, a remote server, another pixel format): SDL's surface serves then.
SDL2_X11_IMAGE *Sdl2X11ImageNew(SDL_Window *pWindow, int cx, int cy);

// Detaches and frees the image once the server is done with it; NULL is fine.
void Sdl2X11ImageFree(SDL2_X11_IMAGE *pImage);

// The image's pixels, its row pitch in bytes and its size.
uint32_t *Sdl2X11ImagePixels(const SDL2_X11_IMAGE *pImage, int *pcbPitch, int *pcx, int *pcy);

// Sends rc of the image to the same place in the window, without waiting.
void Sdl2X11ImagePut(SDL2_X11_IMAGE *pImage, const SDL_Rect &rc);

// The X connection's descriptor once an image has been made, else -1.
int Sdl2X11Fd(void);

// True when Xlib holds events it has read already.
bool Sdl2X11EventsQueued(void);

// True while the server may still read an image sent with Sdl2X11ImagePut.
bool Sdl2X11PutInFlight(void);

// Sends what Xlib has buffered.
void Sdl2X11Flush(void);

// Returns once the server has read every image sent: at once when its
// completion event has been seen, else after a round trip.
void Sdl2X11Settle(void);

#endif  // PELLUNA_PLATFORM_SDL2_X11_H
