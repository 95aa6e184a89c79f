// SPDX-License-Identifier: MIT
// A plain scalar port of the step and the render, written straight from the
// rules, cell by cell and byte by byte, with no precomputed still frame: the
// oracle the engine's paths must match bit for bit, and the benchmarks'
// baseline.
#ifndef PELLUNA_TESTS_PLAIN_RIPPLE_H
#define PELLUNA_TESTS_PLAIN_RIPPLE_H

#include <stdint.h>

#include <vector>

struct PlainRipple {
    int32_t w = 0, h = 0, stride = 0;
    bool bWide = false;
    std::vector<int32_t> cur, old;  // w * h each
    std::vector<uint8_t> src, dst;  // stride * h each, 24-bit BGR rows
    PlainRipple(int32_t nWidth, int32_t nHeight, bool bWideKernel);
};

// One step: new heights into old, then the maps swap.
void PlainStep(PlainRipple *p);

// One frame from cur and src into dst.
void PlainRender(PlainRipple *p);

#endif  // PELLUNA_TESTS_PLAIN_RIPPLE_H
