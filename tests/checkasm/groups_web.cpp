// SPDX-License-Identifier: MIT
// The web build's SIMD engine and back end, under node: every WebAssembly
// path must be there, or the build lost its SIMD.
#include "check_groups.h"

const CHECKASM_GROUP *const g_apCheckasmGroups[] = {&g_CheckEngine, &g_CheckPixelRows,
                                                    &g_CheckWebRgba, nullptr};
const char *const g_apszCheckasmRequired[] = {"engine scalar", "engine sse2",    "engine wasm128",
                                              "rows24 plain",  "rows24 wasm128", "rgba wasm128",
                                              "rgba rect",     nullptr};
