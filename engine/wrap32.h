// SPDX-License-Identifier: MIT
// 32-bit two's-complement arithmetic without signed overflow: heights may
// take any value, and their sums wrap exactly as the 32-bit machine does.
#ifndef PELLUNA_ENGINE_WRAP32_H
#define PELLUNA_ENGINE_WRAP32_H

#include <stdint.h>

#include "pelluna/win32.h"

static_assert(sizeof(LONG) == 4, "heights are 32-bit");
static_assert((-1 >> 1) == -1 && (-33 >> 5) == -2, "right shifts of negatives are arithmetic");

// The bits of v as unsigned.
static inline uint32_t U32(LONG v) { return (uint32_t)v; }
// Bits back to signed (modular conversion on every supported compiler).
static inline LONG S32(uint32_t u) { return (LONG)u; }

static inline LONG WrapAdd(LONG a, LONG b) { return S32(U32(a) + U32(b)); }
static inline LONG WrapSub(LONG a, LONG b) { return S32(U32(a) - U32(b)); }
static inline LONG WrapNeg(LONG a) { return S32(0u - U32(a)); }

#endif  // PELLUNA_ENGINE_WRAP32_H
