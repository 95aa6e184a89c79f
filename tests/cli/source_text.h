// SPDX-License-Identifier: MIT
// The docs tests' reading of the source tree.
#ifndef PELLUNA_TESTS_CLI_SOURCE_TEXT_H
#define PELLUNA_TESTS_CLI_SOURCE_TEXT_H

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

// The text of a file by its path from the top of the tree (PELLUNA_SOURCE_DIR).
inline std::string ReadSource(const std::string &sPath) {
    std::ifstream in(std::string(PELLUNA_SOURCE_DIR) + "/" + sPath);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_TRUE(in.good() || in.eof()) << sPath;
    return ss.str();
}

#endif  // PELLUNA_TESTS_CLI_SOURCE_TEXT_H
