// SPDX-License-Identifier: MIT
// The rows of the one table of output kinds (output_kinds.def).
#include "output_kinds.h"

#include <cstring>
#include <vector>

namespace {

// The words of the table's columns.
const bool kFile = false, kFolder = true;
const bool kLastFrame = false, kEveryFrame = true;
const bool kNoQuality = false, kQuality = true;

// Each row is expanded in the field order of OutputKindInfo, so ending comes before kind here; the
// writer, help and man columns are dropped.
const OutputKindInfo kOutputKinds[] = {
#define OUTPUT_KIND(kind, ending, writer, name, shape, frames, side, pixels, quality, codec, \
                    codec2, help, man)                                                       \
    {ending, kind, name, shape, frames, side, pixels, quality, {codec, codec2}},
#include "output_kinds.def"
#undef OUTPUT_KIND
};
const size_t kOutputKindCount = sizeof(kOutputKinds) / sizeof(kOutputKinds[0]);

// Only the characters of s are folded, and only A to Z, so pszTail must be lower case: ".PNG" in a
// path matches ".png", but an ending written ".PNG" would match nothing.
bool EndsWithAnyCase(const std::string &s, const char *pszTail) {
    size_t n = std::strlen(pszTail);
    // Without this the unsigned s.size() - n below would wrap for a short s.
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        if (c != pszTail[i]) return false;
    }
    return true;
}

// "a, b and c" of the endings of the rows that pass, in the table's order.
std::string JoinEndings(bool (*pfnTest)(const OutputKindInfo &row), const char *pszLast) {
    std::vector<const char *> endings;
    for (const OutputKindInfo &row : kOutputKinds) {
        if (pfnTest(row)) endings.push_back(row.pszEnding);
    }
    std::string s;
    for (size_t i = 0; i < endings.size(); ++i) {
        // The first test wins, so a lone ending gets no separator; with " and " as pszLast, three
        // give ".webp, .mp4 and .webm".
        s += (i == 0 ? "" : i + 1 == endings.size() ? pszLast : ", ") + std::string(endings[i]);
    }
    return s;
}

bool IsFile(const OutputKindInfo &row) { return !row.bFolder; }
bool IsFolder(const OutputKindInfo &row) { return row.bFolder; }

}  // namespace

// The rows' help literals stand side by side and join into one array; nothing is added between
// them, so line breaks must be in the literals.
extern const char kOutputKindsHelp[] =
#define OUTPUT_KIND(kind, ending, writer, name, shape, frames, side, pixels, quality, codec, \
                    codec2, help, man)                                                       \
    help
#include "output_kinds.def"
#undef OUTPUT_KIND
    ;

const OutputKindInfo *OutputKindRows(size_t *pnRows) {
    *pnRows = kOutputKindCount;
    return kOutputKinds;
}

const OutputKindInfo *OutputKindInfoOf(RenderOutKind kind) {
    for (const OutputKindInfo &row : kOutputKinds) {
        if (row.kind == kind) return &row;
    }
    return nullptr;
}

bool OutputKindOf(const std::string &sPath, RenderOutKind *pKind) {
    // The first row that matches wins; with no match *pKind is left as it was.
    for (const OutputKindInfo &row : kOutputKinds) {
        // Only the length is compared, so ".png" fails (4 > 4) but "dir/.png" passes (8 > 4).
        bool bNamed = sPath.size() > std::strlen(row.pszEnding) || row.bFolder;
        if (bNamed && EndsWithAnyCase(sPath, row.pszEnding)) {
            *pKind = row.kind;
            return true;
        }
    }
    return false;
}

// Needs a kind that has a row; the enum is generated from the same table, so its enumerators do.
bool OutputKindIsFolder(RenderOutKind kind) { return OutputKindInfoOf(kind)->bFolder; }

std::string OutputKindEndings(void) {
    std::string sFiles = JoinEndings(IsFile, ", ");
    std::string sFolders = JoinEndings(IsFolder, ", ");
    // With one group empty the other stands alone, without " or ".
    return sFiles.empty() || sFolders.empty() ? sFiles + sFolders : sFiles + " or " + sFolders;
}

std::string OutputKindEndingsWhere(bool (*pfnTest)(const OutputKindInfo &row)) {
    return JoinEndings(pfnTest, " and ");
}

bool OutputKindTakesQuality(const OutputKindInfo &row) { return row.bQuality; }

bool OutputKindIsVideo(const OutputKindInfo &row) { return row.apszCodecs[0] != nullptr; }
