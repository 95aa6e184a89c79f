// SPDX-License-Identifier: MIT
// A web build's SIMD back ends: WebAssembly's byte swizzle. The scalar
// back ends list nothing (pixel_rows_none.cpp), so their modules validate
// everywhere.
#include "cpu.h"
#include "pixel_rows_paths.h"

const PIXEL_ROWS_PATH g_aPixelRowsPaths[] = {
    {"wasm128", CPU_WASM128, RowFromDib24Wasm128},
    {nullptr, 0, nullptr},
};
