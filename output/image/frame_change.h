// SPDX-License-Identifier: MIT
// Where one frame of an animation differs from the one before it.
#ifndef PELLUNA_OUTPUT_FRAME_CHANGE_H
#define PELLUNA_OUTPUT_FRAME_CHANGE_H

#include <cstdint>

// A rectangle of the canvas, right and bottom exclusive.
struct FrameRect {
    int left, top, right, bottom;
    bool Empty() const { return left >= right; }
};

// The smallest rectangle holding every pixel of pNew that differs from
// pPrevious (both w x h pixels of nBytes bytes, rows packed); the whole
// canvas when pPrevious is null, empty when nothing changed.
FrameRect ChangedRect(const uint8_t *pPrevious, const uint8_t *pNew, int w, int h, int nBytes);

#endif  // PELLUNA_OUTPUT_FRAME_CHANGE_H
