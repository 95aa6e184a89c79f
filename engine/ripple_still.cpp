// SPDX-License-Identifier: MIT
// The still frame, made once per picture (ripple_still.h).
#include <stddef.h>

#include "ripple_still.h"

namespace {

// (4 * centre + 3 * (left + right + up + down)) >> 4 of one byte.
inline DWORD Smooth(const BYTE *s, ptrdiff_t stride) {
    unsigned sum = 4u * s[0] + 3u * ((unsigned)s[-3] + s[3] + s[-stride] + s[stride]);
    return (DWORD)(sum >> 4);
}

inline DWORD Pixel(DWORD b, DWORD g, DWORD r) { return b | g << 8 | r << 16; }

}  // namespace

// A sample on the picture's border is copied, one inside is smoothed: both
// depend on the sample's position alone, so they are computed once here.
void RippleFillStill(RIPPLE *pRipple) {
    const LONG w = pRipple->nWidth, h = pRipple->nHeight;
    const ptrdiff_t stride = pRipple->nStride;
    for (LONG y = 0; y < h; ++y) {
        const BYTE *s = pRipple->pSrcBits + (size_t)y * (size_t)stride;
        DWORD *d = pRipple->pStillPixels + (size_t)y * (size_t)w;
        for (LONG x = 0; x < w; ++x, s += 3) {
            bool bRing = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            d[x] = bRing ? Pixel(s[0], s[1], s[2])
                         : Pixel(Smooth(s, stride), Smooth(s + 1, stride), Smooth(s + 2, stride));
        }
    }
}
