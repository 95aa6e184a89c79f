// SPDX-License-Identifier: MIT
// The shell's table of modes is the one list of them: --mode's help, the
// man pages and the bash completions name its modes in right-click order.
#include <gtest/gtest.h>

#include <string>

#include "render_args.h"
#include "shell_presets.h"
#include "source_text.h"

namespace {

// The text from the first sBegin on to the next sEnd, or "".
std::string Between(const std::string &s, const std::string &sBegin, const std::string &sEnd) {
    size_t nAt = s.find(sBegin);
    if (nAt == std::string::npos) return "";
    return s.substr(nAt, s.find(sEnd, nAt + sBegin.size()) - nAt);
}

TEST(ModeDocs, HelpManPagesAndCompletionsFollowTheTable) {
    std::string sWords;
    for (int i = 0; i < kShellModeCount; ++i) {
        sWords += (i ? " " : "") + std::string(ShellMode(ShellModeInCycle(i))->pszName);
    }
    EXPECT_EQ(sWords, "rain storm mover off");
    for (CliProgram program : {CLI_RENDER, CLI_WINDOW}) {
        EXPECT_NE(std::string(CommandUsage(program))
                      .find("  --mode MODE        automatic mode at the start: rain (the default), "
                            "storm,\n                     mover or off; the same as 0 to 3 right "
                            "clicks at start\n"),
                  std::string::npos)
            << CommandUsage(program);
    }
    for (const char *pszCompletion :
         {"dist/completion/pelluna", "dist/completion/pelluna-render"}) {
        std::string sCase = Between(ReadSource(pszCompletion), "--mode)\n", ";;");
        std::string sList = Between(sCase, "-W '", "' ");
        EXPECT_EQ(sList.size() > 4 ? sList.substr(4) : sList, sWords) << pszCompletion;
    }
    for (const char *pszMan : {"dist/man/pelluna.6.in", "dist/man/pelluna-render.1.in"}) {
        std::string sEntry = Between(ReadSource(pszMan), ".BI \\-\\-mode", ".TP");
        for (int i = 0; i < kShellModeCount; ++i) {
            std::string sName = kShellModes[i].pszName;
            EXPECT_TRUE(sEntry.find(".B " + sName + "\n") != std::string::npos ||
                        sEntry.find(".BR " + sName + " ") != std::string::npos)
                << pszMan << " names no " << sName << " under --mode:\n"
                << sEntry;
        }
    }
}

}  // namespace
