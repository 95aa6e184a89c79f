// SPDX-License-Identifier: MIT
// The groups that the check_*.cpp files define; each build's groups_*.cpp
// lists those it has.
#ifndef PELLUNA_TESTS_CHECK_GROUPS_H
#define PELLUNA_TESTS_CHECK_GROUPS_H

#include "checkasm.h"

extern const CHECKASM_GROUP g_CheckEngine;     // check_engine.cpp
extern const CHECKASM_GROUP g_CheckPixelRows;  // check_pixel_rows.cpp
extern const CHECKASM_GROUP g_CheckWebRgba;    // check_web.cpp

#endif  // PELLUNA_TESTS_CHECK_GROUPS_H
