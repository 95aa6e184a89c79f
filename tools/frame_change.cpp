/*
 * Finds the smallest rectangle holding every pixel that differs between two packed RGB frames, or
 * the whole frame when there is no previous one.
 */
#include "frame_change.h"

#include <cstddef>
#include <cstring>

FrameRect ChangedRect(const uint8_t *pPrevious, const uint8_t *pRgb, int w, int h) {
    if (pPrevious == nullptr) return {0, 0, w, h};
    // Starts inside out, and equal frames return it that way.
    FrameRect rect = {w, h, 0, 0};
    size_t nRow = (size_t)w * 3;
    for (int y = 0; y < h; ++y) {
        const uint8_t *pNew = pRgb + (size_t)y * nRow;
        const uint8_t *pOld = pPrevious + (size_t)y * nRow;
        if (std::memcmp(pNew, pOld, nRow) == 0) continue;
        // The row differs somewhere, so both scans stop before leaving it.
        int x0 = 0, x1 = w;
        while (std::memcmp(pNew + 3 * x0, pOld + 3 * x0, 3) == 0) ++x0;
        while (std::memcmp(pNew + 3 * (x1 - 1), pOld + 3 * (x1 - 1), 3) == 0) --x1;
        if (x0 < rect.left) rect.left = x0;
        if (x1 > rect.right) rect.right = x1;
        if (y < rect.top) rect.top = y;
        rect.bottom = y + 1;
    }
    return rect;
}
