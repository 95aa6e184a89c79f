// SPDX-License-Identifier: MIT
// x86 and x86-64: the converters the processor may run, fastest first.
#include "cpu.h"
#include "pixel_rows_paths.h"

const PIXEL_ROWS_PATH g_aPixelRowsPaths[] = {
    {"avx2", CPU_AVX2, RowFromDib24Avx2},
    {"ssse3", CPU_SSSE3, RowFromDib24Ssse3},
    {nullptr, 0, nullptr},
};
