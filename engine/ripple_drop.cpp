// SPDX-License-Identifier: MIT
// Drops: a disc of the current map set to one height.
#include <stdint.h>

#include "pelluna/ripple.h"
#include "ripple_drop.h"

namespace {

// Clipped bounds of the disc's box, in 64 bits so no argument can overflow.
struct DROP_BOX {
    int64_t left, top, right, bottom;
};

DROP_BOX ClipBox(int64_t x, int64_t y, int64_t r, int64_t ry, int64_t w, int64_t h) {
    DROP_BOX box = {x - r, y - ry, x + r, y + ry};
    if (box.left < 0) box.left = 0;
    if (box.top < 0) box.top = 0;
    if (box.right >= w) box.right = w - 1;
    if (box.bottom >= h) box.bottom = h - 1;
    return box;
}

// Floor of the square root of 0 <= n < limit^2, limit <= 2^31.
int64_t SquareRootFloor(int64_t n, int64_t limit) {
    int64_t lo = 0, hi = limit;  // lo^2 <= n < hi^2
    while (hi - lo > 1) {
        int64_t mid = lo + (hi - lo) / 2;
        if (mid * mid <= n)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

}  // namespace

void RippleDrop(RIPPLE *pRipple, int x, int y, int nSize, int nStrength) {
    if (pRipple->pfnDropSink) {
        pRipple->pfnDropSink(pRipple->pDropSinkContext, x, y, nSize, nStrength);
        pRipple->dwFlags |= RF_ACTIVE;
        return;
    }
    int r = nSize >> 1;
    int ry = (pRipple->dwFlags & RF_WIDE) ? r >> 1 : r;
    int64_t w = pRipple->nWidth, h = pRipple->nHeight;
    DROP_BOX box = ClipBox(x, y, r, ry, w, h);
    // Inside a non-empty box |i - x| and |j - y| are at most |r| <= 2^30, so
    // the squared distance fits in 64 bits.
    int64_t r2 = (int64_t)r * r;
    LONG *pCur = pRipple->pCurHeights;
    for (int64_t j = box.top; pCur && j <= box.bottom; ++j) {
        int64_t dy = j - y;
        LONG *row = pCur + j * w;
        for (int64_t i = box.left; i <= box.right; ++i) {
            int64_t dx = i - x;
            if (dx * dx + dy * dy <= r2) row[i] = nStrength;
        }
    }
    pRipple->dwFlags |= RF_ACTIVE;
}

// Row j of the disc holds the cells with (i - x)^2 <= r^2 - (j - y)^2: one
// run from x - d to x + d, d the floor of that root, cut to the box.
LONG RippleDropSpans(const RIPPLE *pRipple, int x, int y, int nSize, int nStrength,
                     RIPPLE_SPAN *pSpans, LONG nMax) {
    int r = nSize >> 1;
    int ry = (pRipple->dwFlags & RF_WIDE) ? r >> 1 : r;
    DROP_BOX box = ClipBox(x, y, r, ry, pRipple->nWidth, pRipple->nHeight);
    int64_t r2 = (int64_t)r * r;
    LONG n = 0;
    for (int64_t j = box.top; j <= box.bottom && n < nMax; ++j) {
        int64_t dy = j - y, rest = r2 - dy * dy;
        if (rest < 0) continue;
        int64_t d = SquareRootFloor(rest, (int64_t)r + 1);  // rest <= r^2
        int64_t left = x - d < box.left ? box.left : x - d;
        int64_t right = x + d > box.right ? box.right : x + d;
        if (left > right) continue;
        pSpans[n++] = RIPPLE_SPAN{(LONG)j, (LONG)left, (LONG)right, nStrength};
    }
    return n;
}

void RippleSetDropSink(RIPPLE *pRipple, RIPPLE_DROP_SINK_FN pfnSink, void *pContext) {
    pRipple->pfnDropSink = pfnSink;
    pRipple->pDropSinkContext = pContext;
}
