// SPDX-License-Identifier: MIT
// Drawing values from a fuzz input; past its end every draw is 0.
#ifndef PELLUNA_FUZZ_FUZZ_BYTES_H
#define PELLUNA_FUZZ_FUZZ_BYTES_H

#include <stddef.h>
#include <stdint.h>

struct FuzzBytes {
    const uint8_t *p;
    size_t n;
};

inline bool FuzzMore(const FuzzBytes *pIn) { return pIn->n != 0; }

inline uint8_t FuzzU8(FuzzBytes *pIn) {
    if (pIn->n == 0) return 0;
    --pIn->n;
    return *pIn->p++;
}

inline uint32_t FuzzU32(FuzzBytes *pIn) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | FuzzU8(pIn);
    return v;
}

// Any 32-bit value, often a small one or an extreme: the edges hide the faults.
inline int32_t FuzzInt(FuzzBytes *pIn) {
    switch (FuzzU8(pIn) & 3) {
    case 0: return (int32_t)(int8_t)FuzzU8(pIn);
    case 1: return (int32_t)FuzzU32(pIn);
    case 2: return (FuzzU8(pIn) & 1) ? INT32_MAX : INT32_MIN;
    default: return (int32_t)(FuzzU8(pIn) % 80);
    }
}

// lo..hi, both included (hi - lo below 2^31).
inline int32_t FuzzRange(FuzzBytes *pIn, int32_t lo, int32_t hi) {
    uint32_t nSpan = (uint32_t)(hi - lo) + 1u;
    return lo + (int32_t)(FuzzU32(pIn) % nSpan);
}

#endif  // PELLUNA_FUZZ_FUZZ_BYTES_H
