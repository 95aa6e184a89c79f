// SPDX-License-Identifier: MIT
// A test with a scratch folder of its own, removed with all it holds after
// the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "render_tool.h"

class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override {
        sDir = MakeScratchDir();
        ASSERT_FALSE(sDir.empty());
    }
    void TearDown() override { RemoveTree(sDir); }

    std::string Path(const std::string &sName) const { return sDir + "/" + sName; }

    std::string sDir;
};
