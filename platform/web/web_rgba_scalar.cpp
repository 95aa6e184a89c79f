// SPDX-License-Identifier: MIT
// The canvas's pixels one at a time: the back end of the scalar engine, whose
// module must validate where WebAssembly has no SIMD.
#include "web_rgba.h"

void WebToRgba(const uint32_t *pSrc, uint8_t *pDst, int n) {
    for (int i = 0; i < n; ++i) RgbaPixel(pSrc[i], pDst + 4 * (size_t)i);
}
