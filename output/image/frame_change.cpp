// SPDX-License-Identifier: MIT
#include "frame_change.h"

#include <cstddef>
#include <cstring>

FrameRect ChangedRect(const uint8_t *pPrevious, const uint8_t *pNew, int w, int h, int nBytes) {
    if (pPrevious == nullptr) return {0, 0, w, h};
    // Starts inside out, so the first differing row sets every edge; if no row differs, left stays
    // at w and right at 0, which Empty() reports.
    FrameRect rect = {w, h, 0, 0};
    size_t nRow = (size_t)w * (size_t)nBytes, n = (size_t)nBytes;
    for (int y = 0; y < h; ++y) {
        const uint8_t *pRow = pNew + (size_t)y * nRow;
        const uint8_t *pOld = pPrevious + (size_t)y * nRow;
        if (std::memcmp(pRow, pOld, nRow) == 0) continue;
        // The rows are known to differ, so both scans stop at a differing pixel without a bounds
        // check.
        int x0 = 0, x1 = w;
        while (std::memcmp(pRow + n * (size_t)x0, pOld + n * (size_t)x0, n) == 0) ++x0;
        while (std::memcmp(pRow + n * (size_t)(x1 - 1), pOld + n * (size_t)(x1 - 1), n) == 0) --x1;
        if (x0 < rect.left) rect.left = x0;
        if (x1 > rect.right) rect.right = x1;
        if (y < rect.top) rect.top = y;
        rect.bottom = y + 1;
    }
    return rect;
}
