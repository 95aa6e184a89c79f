// SPDX-License-Identifier: MIT
// Texts between the stand-in's ANSI code page (936, GBK) and UTF-16.
#ifndef PELLUNA_PLATFORM_TEXT_CONVERT_H
#define PELLUNA_PLATFORM_TEXT_CONVERT_H

#include <string>
#include <vector>

#include "pelluna/win32.h"

// A NUL-terminated text in the other form; what cannot be converted
// becomes '?'. NULL gives an empty text.
std::string AnsiFromWide(LPCWSTR pwsz);
std::vector<WCHAR> WideFromAnsi(LPCSTR psz);

// The private-use character Win32 gives the code page 936 cell
// (uLead, uTrail): a user-defined area's or an unassigned cell's; 0 for
// any other pair.
WCHAR PrivateUseOf936(BYTE uLead, BYTE uTrail);

#endif  // PELLUNA_PLATFORM_TEXT_CONVERT_H
