// SPDX-License-Identifier: MIT
// The canvas's pixels: the client's 0x00RRGGBB words as the bytes red,
// green, blue and an opaque alpha, which an ImageData over wasm memory
// hands to putImageData without a copy in JavaScript.
#ifndef PELLUNA_PLATFORM_WEB_RGBA_H
#define PELLUNA_PLATFORM_WEB_RGBA_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "pelluna/win32.h"

// One pixel: the little-endian word 0xFFBBGGRR (WebAssembly is little-endian).
static inline void RgbaPixel(uint32_t v, uint8_t *pDst) {
    uint32_t rgba = 0xFF000000u | (v & 0x0000FF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;
    memcpy(pDst, &rgba, 4);
}

// n pixels. One definition per build: web_rgba_scalar.cpp, or
// wasm/web_rgba_wasm128.cpp in the library of the SIMD engine.
void WebToRgba(const uint32_t *pSrc, uint8_t *pDst, int n);

// The WebAssembly SIMD converter by its own name, for the test that
// compares it with the pixel above.
void WebToRgbaWasm128(const uint32_t *pSrc, uint8_t *pDst, int n);

struct tagWINDOW_STATE;

// The client pixels in *prc (the whole client if prc is NULL), clipped to
// the client, converted into pRgba: cyClient rows of cxClient RGBA pixels.
// *pDone is the rectangle converted; false, and nothing written, if empty.
bool WebRgbaRect(const struct tagWINDOW_STATE *pState, const RECT *prc, uint8_t *pRgba,
                 RECT *pDone);

#endif  // PELLUNA_PLATFORM_WEB_RGBA_H
