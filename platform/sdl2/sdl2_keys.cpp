// SPDX-License-Identifier: MIT
// SDL keys to Win32 virtual-key codes (the documented values).
#include "sdl2_internal.h"

namespace {

// Letters, digits and F1 to F12 are computed by offset; every other key is looked up in a table of
// these pairs.
struct KEY_MAP {
    SDL_Keycode sym;
    UINT vk;
};

const UINT kVkF1 = VK_F4 - 3;  // VK_F1 to VK_F12 are consecutive

// Left and right Shift, Ctrl and Alt share one code each, so the side is lost.
const KEY_MAP kKeys[] = {
    {SDLK_BACKSPACE, 0x08}, {SDLK_TAB, 0x09},      {SDLK_RETURN, VK_RETURN}, {SDLK_LSHIFT, 0x10},
    {SDLK_RSHIFT, 0x10},    {SDLK_LCTRL, 0x11},    {SDLK_RCTRL, 0x11},       {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},   {SDLK_PAUSE, 0x13},    {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, 0x21},    {SDLK_PAGEDOWN, 0x22}, {SDLK_END, 0x23},         {SDLK_HOME, 0x24},
    {SDLK_LEFT, 0x25},      {SDLK_UP, 0x26},       {SDLK_RIGHT, 0x27},       {SDLK_DOWN, 0x28},
    {SDLK_INSERT, 0x2D},    {SDLK_DELETE, 0x2E},
};

}  // namespace

UINT Sdl2VirtualKey(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z) return (UINT)('A' + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return (UINT)('0' + (sym - SDLK_0));
    // SDLK_F5 is 4 above SDLK_F1, so it gives VK_F4 - 3 + 4, which is VK_F5.
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return kVkF1 + (UINT)(sym - SDLK_F1);
    for (const KEY_MAP &key : kKeys) {
        if (key.sym == sym) return key.vk;
    }
    // No entry matched; 0 is not a virtual key.
    return 0;
}
