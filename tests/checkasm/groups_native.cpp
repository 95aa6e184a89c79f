// SPDX-License-Identifier: MIT
// A native build on the stand-in: the engine and the platform's rows.
#include "check_groups.h"

const CHECKASM_GROUP *const g_apCheckasmGroups[] = {&g_CheckEngine, &g_CheckPixelRows, nullptr};
const char *const g_apszCheckasmRequired[] = {"engine scalar", "rows24 plain", nullptr};
