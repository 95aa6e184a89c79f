// SPDX-License-Identifier: MIT
// Row kernels of the step and the render, one set per instruction set, and
// the choice among them. The scalar set (ripple_rows_scalar.cpp) is the
// reference; the others are in a folder per family (x86/, wasm/), each
// file built for its own set only, and each family lists its sets in its
// ripple_sets_*.cpp (ripple_sets_none.cpp where the build has none). The
// choice is ripple_dispatch.cpp's.
#ifndef PELLUNA_ENGINE_RIPPLE_ROWS_H
#define PELLUNA_ENGINE_RIPPLE_ROWS_H

#include <stddef.h>
#include <stdint.h>

#include "pelluna/ripple.h"

// What the kernels work on: one tick of one surface.
struct RIPPLE_ROWS {
    const LONG *pCur;      // heights the step reads
    LONG *pNew;            // previous heights, overwritten with the new ones
    const LONG *pShown;    // heights the render reads
    const DWORD *pStill;   // the still frame, 0x00RRGGBB per pixel
    BYTE *pDst;            // the frame, 24-bit rows of nStride bytes
    LONG nWidth, nHeight;  // >= 3 each
    LONG nStride;
};

// Works on rows y0 to y1 - 1, which the caller keeps inside the kernel's rows.
typedef void (*RIPPLE_ROWS_FN)(const RIPPLE_ROWS *pRows, LONG y0, LONG y1);

struct RIPPLE_KERNELS {
    const char *pszName;
    RIPPLE_ROWS_FN pfnStepNormal;  // cells 1..W-2 of rows in 1..H-2
    RIPPLE_ROWS_FN pfnStepWide;    // cells 3..W-4 of rows in 3..H-4 (W, H >= 7)
    RIPPLE_ROWS_FN pfnRender;      // pixels 1..W-2 of rows in 1..H-2
};

// Samples mostly land within a few rows of their pixel, scattered, which the
// processor's own prefetching does not foresee: the wide renders fetch the
// still row this far below the one they render (measured best at 16).
const LONG kStillAhead = 16;

// Static: each kernel file keeps its own copy, built for its own set.
static inline const DWORD *StillAhead(const RIPPLE_ROWS *p, LONG y) {
    LONG yAhead = y + kStillAhead < p->nHeight ? y + kStillAhead : p->nHeight - 1;
    return p->pStill + (size_t)yAhead * (size_t)p->nWidth;
}

extern const RIPPLE_KERNELS g_RippleScalar;
extern const RIPPLE_KERNELS g_RippleSse2;
extern const RIPPLE_KERNELS g_RippleAvx2;
extern const RIPPLE_KERNELS g_RippleAvx512;
extern const RIPPLE_KERNELS g_RippleWasm128;

// A set of this build's family and the CPU_* bits (cpu.h) it needs.
struct RIPPLE_KERNEL_SET {
    const RIPPLE_KERNELS *pKernels;
    uint32_t uNeeds;
};

// The family's sets, widest first, the scalar one not among them, ending
// with {NULL, 0}.
extern const RIPPLE_KERNEL_SET g_aRippleSets[];

// The sets this processor runs under the probe's mask, widest first, the
// scalar one last; returns how many were written (at most nMax).
int RippleKernelSets(const RIPPLE_KERNELS **ppSets, int nMax);

// The set in use (the widest available unless forced).
const RIPPLE_KERNELS *RippleKernels(void);

#endif  // PELLUNA_ENGINE_RIPPLE_ROWS_H
