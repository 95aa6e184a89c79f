// SPDX-License-Identifier: MIT
// A hand-built surface of any size for engine tests: maps and pixel buffers
// in vectors, no drawing objects (the platform calls fail harmlessly).
#ifndef PELLUNA_TESTS_SURFACE_FIXTURE_H
#define PELLUNA_TESTS_SURFACE_FIXTURE_H

#include <stdint.h>

#include <vector>

#include "pelluna/ripple.h"
#include "ripple_still.h"

struct SurfaceFixture {
    std::vector<LONG> cur, old;
    std::vector<BYTE> src, dst;
    std::vector<DWORD> still;
    RIPPLE r = {};

    SurfaceFixture(LONG w, LONG h, DWORD dwFlags = RF_ACTIVE) {
        cur.assign((size_t)(w * h), 0);
        old.assign((size_t)(w * h), 0);
        r.nWidth = w;
        r.nHeight = h;
        r.nStride = (w * 3 + 3) & ~3;
        src.assign((size_t)(r.nStride * h), 0);
        dst.assign((size_t)(r.nStride * h), 0);
        still.assign((size_t)(w * h), 0);
        r.pCurHeights = cur.data();
        r.pOldHeights = old.data();
        r.pSrcBits = src.data();
        r.pDstBits = dst.data();
        r.pStillPixels = still.data();
        r.dwFlags = dwFlags;
    }
    // Current and previous heights as the record now sees them.
    LONG &Cur(LONG x, LONG y) { return r.pCurHeights[y * r.nWidth + x]; }
    LONG &Old(LONG x, LONG y) { return r.pOldHeights[y * r.nWidth + x]; }
    BYTE *Src(LONG x, LONG y) { return &src[(size_t)(y * r.nStride + 3 * x)]; }
    BYTE *Dst(LONG x, LONG y) { return &dst[(size_t)(y * r.nStride + 3 * x)]; }
    // Call once the picture in src is final, as the surface's init does.
    void PictureReady() { RippleFillStill(&r); }
    std::vector<LONG> CurMap() const {
        return std::vector<LONG>(r.pCurHeights, r.pCurHeights + r.nWidth * r.nHeight);
    }
};

// A small deterministic generator for test data (not the engine's).
inline uint32_t TestRand(uint32_t *pState) {
    *pState ^= *pState << 13;
    *pState ^= *pState >> 17;
    *pState ^= *pState << 5;
    return *pState;
}

#endif  // PELLUNA_TESTS_SURFACE_FIXTURE_H
