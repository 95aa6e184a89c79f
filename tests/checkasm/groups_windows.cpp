// SPDX-License-Identifier: MIT
// The 32-bit Windows build, under Wine: the engine only (the rows are the
// system's there).
#include "check_groups.h"

const CHECKASM_GROUP *const g_apCheckasmGroups[] = {&g_CheckEngine, nullptr};
const char *const g_apszCheckasmRequired[] = {"engine scalar", "engine sse2", nullptr};
