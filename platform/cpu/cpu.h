// SPDX-License-Identifier: MIT
// The processor probe of the engine and the platform's pixel rows: which
// instruction sets beyond the target's baseline this processor runs, as
// CPU_* bits, and a mask that hides some of them, so that a test or a
// benchmark can force a path. Every path gives the same bytes; only the
// speed differs. Defined in cpu.cpp.
#ifndef PELLUNA_PLATFORM_CPU_H
#define PELLUNA_PLATFORM_CPU_H

#include <stdint.h>

#define CPU_SSE2 0x01u     // x86
#define CPU_SSSE3 0x02u    // x86
#define CPU_AVX2 0x04u     // x86, with the system saving the wide registers
#define CPU_AVX512 0x08u   // x86: AVX-512 F and BW, the same
#define CPU_WASM128 0x10u  // WebAssembly SIMD
#define CPU_ALL 0xFFFFFFFFu

// The sets this processor runs, less those the mask hides; probed once.
// WebAssembly reports CPU_WASM128 always: a module holding SIMD code runs
// only where it validated, and a scalar module has no SIMD path to choose.
uint32_t CpuFlags(void);

// Hides every set outside uMask from the choices made after it (CPU_ALL
// hides none). The engine chooses on its first tick and again on
// RippleSimdForce(NULL), the pixel rows on their first 24-bit row: set the
// mask before either, or from a test that asks for the paths itself.
void CpuSetMask(uint32_t uMask);

#endif  // PELLUNA_PLATFORM_CPU_H
