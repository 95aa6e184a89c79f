// SPDX-License-Identifier: MIT
// The canvas's pixels four at a time with WebAssembly SIMD: one byte
// shuffle swaps red and blue, one OR sets the alpha. Built with -msimd128,
// for the back end of the SIMD engine only.
#include <wasm_simd128.h>

#include "web_rgba.h"

void WebToRgbaWasm128(const uint32_t *pSrc, uint8_t *pDst, int n) {
    const v128_t kAlpha = wasm_i32x4_splat((int32_t)0xFF000000u);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        v128_t v = wasm_v128_load(pSrc + i);
        v = wasm_i8x16_shuffle(v, v, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
        wasm_v128_store(pDst + 4 * (size_t)i, wasm_v128_or(v, kAlpha));
    }
    for (; i < n; ++i) RgbaPixel(pSrc[i], pDst + 4 * (size_t)i);
}

void WebToRgba(const uint32_t *pSrc, uint8_t *pDst, int n) { WebToRgbaWasm128(pSrc, pDst, n); }
