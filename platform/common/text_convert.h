// Texts between the stand-in's ANSI code page (936, GBK) and UTF-16.
#ifndef PELLUNA_PLATFORM_TEXT_CONVERT_H
#define PELLUNA_PLATFORM_TEXT_CONVERT_H

#include <string>
#include <vector>

#include "win32.h"

// A NUL-terminated text in the other form; what cannot be converted
// becomes '?'. NULL gives an empty text.
std::string AnsiFromWide(LPCWSTR pwsz);
std::vector<WCHAR> WideFromAnsi(LPCSTR psz);

#endif  // PELLUNA_PLATFORM_TEXT_CONVERT_H
