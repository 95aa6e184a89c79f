// SPDX-License-Identifier: MIT
// The 24-bit converter of a web build's SIMD back ends: WebAssembly's byte
// swizzle does what SSSE3's shuffle does, four pixels per 16-byte load.
// Built with -msimd128; a module that validated runs it.
#include <wasm_simd128.h>

#include "pixel_rows_paths.h"

void RowFromDib24Wasm128(const BYTE *pSrc, uint32_t *pDst, int cx) {
    // Bytes 0-11 hold four pixels; lanes 3, 7, 11 and 15 take byte 16 of
    // the swizzle, which is out of range and gives 0.
    const v128_t kSpread = wasm_i8x16_make(0, 1, 2, 16, 3, 4, 5, 16, 6, 7, 8, 16, 9, 10, 11, 16);
    int x = 0;
    // The load reads 16 bytes from pixel x: pixels x to x + 5 must exist.
    for (; x + 6 <= cx; x += 4, pSrc += 12) {
        wasm_v128_store(pDst + x, wasm_i8x16_swizzle(wasm_v128_load(pSrc), kSpread));
    }
    RowFromDib24Plain(pSrc, pDst + x, cx - x);
}
