// SPDX-License-Identifier: MIT
// Builds without SIMD converters: the plain rows only.
#include "pixel_rows_paths.h"

const PIXEL_ROWS_PATH g_aPixelRowsPaths[] = {{nullptr, 0, nullptr}};
