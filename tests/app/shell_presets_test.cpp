// SPDX-License-Identifier: MIT
// The shell's presets, its mode cycle and their scaling to a picture's area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "pelluna/ripple.h"
#include "shell_presets.h"

namespace {

TEST(ShellPresets, ThePresetsAndTheCycle) {
    const struct {
        const char *pszName;
        SHELL_AUTO preset;
    } kWant[] = {{"off", {AUTO_OFF, 0, 0, 0}},
                 {"rain", {AUTO_RAIN, 4, 6, 500}},
                 {"mover", {AUTO_MOVER, 4, 2, 180}},
                 {"storm", {AUTO_STORM, 250, 6, 12}}};
    ASSERT_EQ(kShellModeCount, 4);
    for (const auto &[pszName, want] : kWant) {
        SHELL_AUTO got = ShellAutoPreset(want.nMode);
        EXPECT_EQ(got.nMode, want.nMode);
        EXPECT_EQ(got.nRate, want.nRate);
        EXPECT_EQ(got.nSize, want.nSize);
        EXPECT_EQ(got.nStrength, want.nStrength);
        ASSERT_NE(ShellModeNamed(pszName), nullptr) << pszName;
        EXPECT_EQ(ShellModeNamed(pszName), ShellMode(want.nMode)) << pszName;
    }
    EXPECT_EQ(ShellAutoPreset(4).nMode, AUTO_OFF);
    EXPECT_EQ(ShellAutoPreset(-1).nMode, AUTO_OFF);
    EXPECT_EQ(ShellMode(4), nullptr);
    EXPECT_EQ(ShellModeNamed("Rain"), nullptr);
    EXPECT_EQ(ShellModeNamed(""), nullptr);
    // From start-up: rain, storm, mover, off.
    const int kCycle[] = {AUTO_RAIN, AUTO_STORM, AUTO_MOVER, AUTO_OFF};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ShellModeInCycle(i), kCycle[i]) << i;
    EXPECT_EQ(ShellModeInCycle(4), AUTO_OFF);
    EXPECT_EQ(ShellModeInCycle(-1), AUTO_OFF);
    // off → rain → storm → mover → off; anything else → off.
    EXPECT_EQ(ShellNextMode(AUTO_OFF), AUTO_RAIN);
    EXPECT_EQ(ShellNextMode(AUTO_RAIN), AUTO_STORM);
    EXPECT_EQ(ShellNextMode(AUTO_STORM), AUTO_MOVER);
    EXPECT_EQ(ShellNextMode(AUTO_MOVER), AUTO_OFF);
    EXPECT_EQ(ShellNextMode(7), AUTO_OFF);
    EXPECT_EQ(ShellClicksToMode(AUTO_RAIN), 0);
    EXPECT_EQ(ShellClicksToMode(AUTO_OFF), 3);
}

// rate' = max(1, (rate·A + A0/2) / A0) for storm only; size' the nearest
// integer to size·sqrt(A / A0), at least 1; both at most INT32_MAX.
TEST(ShellPresets, ScaleToArea) {
    const int32_t kMax = INT32_MAX;
    const struct {
        int nMode;
        int32_t nRate, nSize, cx, cy;
        int32_t nWantRate, nWantSize;
    } kCases[] = {
        {AUTO_STORM, 250, 6, 320, 224, 250, 6},      // the embedded picture: as it is
        {AUTO_STORM, 250, 6, 1920, 1080, 7232, 32},  // 28.93 times the area
        {AUTO_STORM, 250, 6, 3, 3, 1, 1},            // never below 1
        {AUTO_STORM, 0, 0, 640, 448, 1, 1},
        {AUTO_STORM, -5, -5, 640, 448, 1, 1},
        {AUTO_RAIN, 4, 6, 1920, 1080, 4, 32},      // a chance per tick: the rate stays
        {AUTO_MOVER, 4, 2, 1920, 1080, 4, 11},     // the speed stays
        {AUTO_RAIN, 4, 1, 480, 336, 4, 2},         // sqrt(2.25) = 1.5 rounds up
        {AUTO_RAIN, 4, 1, 479, 336, 4, 1},         // 1.4984 rounds down
        {AUTO_STORM, 250, 6, 640, 448, 1000, 12},  // four times: exactly
        {AUTO_STORM, kMax, kMax, 16384, 16384, kMax, kMax},
        {AUTO_STORM, 1, 1, kMax, kMax, kMax, 8021043},  // the area fits 64 bits
        {AUTO_STORM, 250, 6, 0, 1080, 1, 1},
    };
    for (const auto &c : kCases) {
        SHELL_AUTO got = ShellScaleToArea({c.nMode, c.nRate, c.nSize, 77}, c.cx, c.cy);
        EXPECT_EQ(got.nRate, c.nWantRate) << c.cx << " x " << c.cy;
        EXPECT_EQ(got.nSize, c.nWantSize) << c.cx << " x " << c.cy;
        EXPECT_EQ(got.nStrength, 77);
    }
    SHELL_AUTO off = ShellScaleToArea({AUTO_OFF, 3, 3, 3}, 1920, 1080);
    EXPECT_EQ(off.nRate, 3);
    EXPECT_EQ(off.nSize, 3);
    // Every size up to the options' most, on areas around the ties, against
    // the real square root (no case lies within 1e-9 of a half).
    for (int32_t cx : {3, 321, 1280, 1920, 4096, 16384}) {
        for (int32_t nSize = 1; nSize <= 1000; ++nSize) {
            long double d = nSize * std::sqrt((long double)cx * 1080 / (320.0L * 224));
            int32_t nWant = std::max<int32_t>(1, (int32_t)std::floor(d + 0.5L));
            ASSERT_EQ(ShellScaleToArea({AUTO_RAIN, 0, nSize, 0}, cx, 1080).nSize, nWant)
                << nSize << " on " << cx << " x 1080";
        }
    }
}

// The options' values replace the start mode's preset, the scaled one too;
// other modes keep their presets.
TEST(ShellPresets, SettingsChangeTheStartModeOnly) {
    SHELL_SETTINGS settings = ShellDefaultSettings();
    EXPECT_EQ(settings.nStartMode, AUTO_RAIN);
    EXPECT_EQ(settings.nClickSize, kShellClickSize);
    EXPECT_EQ(settings.nClickStrength, kShellClickStrength);
    settings.nStartMode = AUTO_STORM;
    settings.nAutoRate = 9;
    settings.bScaleToArea = 1;
    SHELL_AUTO storm = ShellAutoFor(settings, AUTO_STORM, 640, 448);
    EXPECT_EQ(storm.nRate, 9);
    EXPECT_EQ(storm.nSize, 12);
    EXPECT_EQ(storm.nStrength, 12);
    SHELL_AUTO rain = ShellAutoFor(settings, AUTO_RAIN, 640, 448);
    EXPECT_EQ(rain.nRate, 4);
    EXPECT_EQ(rain.nSize, 12);
}

#ifdef PELLUNA_WEB_PACKAGE
// The web build writes the modes, their cycle and the click's drop into
// each copy of the module's options.mjs from this table: every copy must
// name each mode by its number, walk its cycle and take its click drop as
// the defaults, with nothing of the template left.
TEST(ShellPresets, TheWebModuleSaysTheSame) {
    for (const char *pszFile :
         {"/options.mjs", "/inline/options.mjs", "/../site/module/options.mjs"}) {
        const std::string sPath = std::string(PELLUNA_WEB_PACKAGE) + pszFile;
        std::ifstream in(sPath);
        ASSERT_TRUE(in) << sPath;
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        EXPECT_FALSE(std::regex_search(text, std::regex("@[A-Z_]+@"))) << sPath;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(MODES = \{([^}]*)\})"))) << sPath;
        const std::string modes = m[1];
        ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(NEXT_MODE = \{([^}]*)\})"))) << sPath;
        const std::string next = m[1];
        for (const std::string &list : {modes, next}) {
            EXPECT_EQ(std::count(list.begin(), list.end(), ':'), kShellModeCount) << list;
        }
        for (int i = 0; i < kShellModeCount; ++i) {
            const SHELL_MODE &mode = kShellModes[i];
            std::string want = std::string(mode.pszName) + ": " + std::to_string(mode.preset.nMode);
            EXPECT_NE(modes.find(want), std::string::npos) << want << " in MODES {" << modes << "}";
            want = std::string(mode.pszName) + ": '" + ShellMode(mode.nNext)->pszName + "'";
            EXPECT_NE(next.find(want), std::string::npos)
                << want << " in NEXT_MODE {" << next << "}";
        }
        for (const auto &[pszOption, nValue] :
             {std::pair<const char *, int32_t>{"dropSize", kShellClickSize},
              std::pair<const char *, int32_t>{"dropStrength", kShellClickStrength}}) {
            std::string want = std::string("name: '") + pszOption +
                               "', type: 'int32', default: " + std::to_string(nValue) + "}";
            EXPECT_NE(text.find(want), std::string::npos) << want << " in " << sPath;
        }
    }
}

// The module's types are written by hand: they must name the table's modes, no more.
TEST(ShellPresets, TheWebModulesTypesNameEveryMode) {
    const std::string sPath = std::string(PELLUNA_WEB_PACKAGE) + "/pelluna.d.ts";
    std::ifstream in(sPath);
    ASSERT_TRUE(in) << sPath;
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(type RippleMode = ([^;]*);)"))) << sPath;
    std::set<std::string> named;
    const std::string list = m[1];
    const std::regex quoted("'([a-z]+)'");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), quoted);
         it != std::sregex_iterator(); ++it)
        named.insert((*it)[1]);
    std::set<std::string> modes;
    for (int i = 0; i < kShellModeCount; ++i) modes.insert(kShellModes[i].pszName);
    EXPECT_EQ(named, modes) << "RippleMode = " << list;
}
#endif

}  // namespace
