// Drops: a disc of the current map set to one height.
#include <stdint.h>

#include "ripple.h"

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

}  // namespace

void RippleDrop(RIPPLE *pRipple, int x, int y, int nSize, int nStrength) {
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
