// SPDX-License-Identifier: MIT
// The table of output kinds is the one list of them: --help, the man page
// and the bash completion, as the build writes them from it, name every
// ending it has, the completion offers no other, and the docs say so.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "output_kinds.h"
#include "render_args.h"
#include "source_text.h"

namespace {

// The word list the completion gives --out, as "png gif ...".
std::string CompletionEndings(const std::string &sScript) {
    const std::string sCall = "_pelluna_render_paths \"$cur\" '";
    size_t nAt = sScript.find("--out)");
    nAt = nAt == std::string::npos ? nAt : sScript.find(sCall, nAt);
    if (nAt == std::string::npos) return "";
    nAt += sCall.size();
    return sScript.substr(nAt, sScript.find('\'', nAt) - nAt);
}

// A file as the build wrote it from the table (PELLUNA_DOCS_DIR).
std::string ReadDoc(const std::string &sName) {
    std::ifstream in(std::string(PELLUNA_DOCS_DIR) + "/" + sName);
    EXPECT_TRUE(in.is_open()) << sName;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What docs/cli.md says the completion offers --out: ".png .gif ...".
std::string DocumentedEndings(const std::string &sDoc) {
    size_t nEnd = sDoc.find("` and folders");
    size_t nAt = nEnd == std::string::npos ? nEnd : sDoc.rfind('`', nEnd - 1);
    return nAt == std::string::npos ? "" : sDoc.substr(nAt + 1, nEnd - nAt - 1);
}

TEST(OutputKindsDocs, HelpManPageAndCompletionFollowTheTable) {
    size_t nRows = 0;
    const OutputKindInfo *pRows = OutputKindRows(&nRows);
    ASSERT_GE(nRows, 6u);
    std::string sHelp = RenderUsage();
    std::string sMan = ReadDoc("pelluna-render.1");
    std::string sFileEndings, sDotted;
    for (size_t i = 0; i < nRows; ++i) {
        const OutputKindInfo &row = pRows[i];
        if (row.bFolder) {
            EXPECT_NE(sHelp.find("DIR/ "), std::string::npos) << "--help names no DIR/";
            EXPECT_NE(sMan.find(".IB DIR /\n"), std::string::npos) << "the man page has no DIR/";
            continue;
        }
        std::string sEnding = row.pszEnding;
        EXPECT_NE(sHelp.find("NAME" + sEnding + " "), std::string::npos)
            << "--help names no NAME" << sEnding;
        EXPECT_NE(sMan.find(".IB NAME " + sEnding + "\n"), std::string::npos)
            << "the man page has no NAME" << sEnding;
        sFileEndings += (sFileEndings.empty() ? "" : " ") + sEnding.substr(1);
        sDotted += (sDotted.empty() ? "" : " ") + sEnding;
    }
    EXPECT_EQ(CompletionEndings(ReadDoc("pelluna-render.bash")), sFileEndings);
    EXPECT_EQ(DocumentedEndings(ReadSource("docs/cli.md")), sDotted);
}

// What --out accepts is exactly what the table's endings say, in any case.
TEST(OutputKindsDocs, EveryRowIsFoundByItsEnding) {
    size_t nRows = 0;
    const OutputKindInfo *pRows = OutputKindRows(&nRows);
    for (size_t i = 0; i < nRows; ++i) {
        std::string sPath = pRows[i].bFolder ? "frames/" : std::string("x") + pRows[i].pszEnding;
        for (char &c : sPath) c = (char)std::toupper((unsigned char)c);
        RenderOutKind kind = OUT_PNG;
        ASSERT_TRUE(OutputKindOf(sPath, &kind)) << sPath;
        EXPECT_EQ(kind, pRows[i].kind) << sPath;
        EXPECT_EQ(OutputKindInfoOf(kind), &pRows[i]);
    }
}

}  // namespace
