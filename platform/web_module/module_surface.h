// SPDX-License-Identifier: MIT
// One surface of the embeddable module: a hidden stand-in window whose
// ripple the page ticks itself, and the RGBA frame the page's ImageData
// views in wasm memory.
#ifndef PELLUNA_PLATFORM_WEB_MODULE_SURFACE_H
#define PELLUNA_PLATFORM_WEB_MODULE_SURFACE_H

#include <stdint.h>

#include "module_record.h"
#include "pelluna/ripple.h"

struct MODULE_SURFACE {
    RIPPLE ripple;
    HWND hwnd;
    uint8_t *pRgba;    // nWidth x nHeight pixels, bytes red, green, blue, 255
    uint32_t uRandom;  // this surface's generator state between its draws
    RECT rcDirty;      // changed since the page last took the frame; empty if none

    uint32_t uRandomStart;  // uRandom when the surface was made
    int bScaleToArea;       // its modes' presets scaled to its area
    uint32_t nTicks;        // ticks run
    MODULE_RECORD record;   // empty unless the page records
};

// Around every call that may draw: the surface's generator in (returning the
// page's), then the surface's saved and the page's put back.
uint32_t EnterRandom(const MODULE_SURFACE *s);
void LeaveRandom(MODULE_SURFACE *s, uint32_t uOuter);

// Counts a tick that ran, wherever it was stepped (here or on the GPU), for
// the surface and its recording.
void SurfaceTicked(MODULE_SURFACE *s);

#endif  // PELLUNA_PLATFORM_WEB_MODULE_SURFACE_H
