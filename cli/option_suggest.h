// SPDX-License-Identifier: MIT
// The option a mistyped command-line word most likely meant.
#ifndef PELLUNA_TOOLS_OPTION_SUGGEST_H
#define PELLUNA_TOOLS_OPTION_SUGGEST_H

#include <string>
#include <vector>

// The name in names that sName begins (four characters or more) or is
// within two edits of, the nearest first; null when none is close.
const char *NearestOption(const std::string &sName, const std::vector<const char *> &names);

#endif  // PELLUNA_TOOLS_OPTION_SUGGEST_H
