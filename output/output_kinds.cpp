// SPDX-License-Identifier: MIT
// The one table of output kinds.
#include "output_kinds.h"

#include <cstring>

namespace {

// Pictures are at most 16384 on a side (picture_load.h), so only a format
// below that ever refuses one. A frame folder's files are PNGs: its row is
// for the folder itself, and comes last so that a file ending wins.
const OutputKindInfo kOutputKinds[] = {
    // PNG allows 2^31 - 1; libpng writes up to its default of 1000000.
    {".png", OUT_PNG, "PNG", false, false, 1000000, 0, {nullptr, nullptr}},
    // The logical screen and every frame count 16 bits a side.
    {".gif", OUT_GIF, "GIF", false, true, 65535, 0, {nullptr, nullptr}},
    // VP8X stores 24 bits, but libwebp encodes at most 16383 a side.
    {".webp", OUT_WEBP, "WebP", false, true, 16383, 0, {nullptr, nullptr}},
    {".mp4", OUT_MP4, "MP4", false, true, 0, 0, {"h264", "av1"}},
    {".webm", OUT_WEBM, "WebM", false, true, 0, 0, {"vp9", "av1"}},
    {"/", OUT_FRAMES, "PNG", true, true, 1000000, 0, {nullptr, nullptr}},
};
const size_t kOutputKindCount = sizeof(kOutputKinds) / sizeof(kOutputKinds[0]);

bool EndsWithAnyCase(const std::string &s, const char *pszTail) {
    size_t n = std::strlen(pszTail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        if (c != pszTail[i]) return false;
    }
    return true;
}

}  // namespace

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
    for (const OutputKindInfo &row : kOutputKinds) {
        bool bNamed = sPath.size() > std::strlen(row.pszEnding) || row.bFolder;
        if (bNamed && EndsWithAnyCase(sPath, row.pszEnding)) {
            *pKind = row.kind;
            return true;
        }
    }
    return false;
}

bool OutputKindIsFolder(RenderOutKind kind) { return OutputKindInfoOf(kind)->bFolder; }

std::string OutputKindEndings(void) {
    std::string s;
    for (size_t i = 0; i < kOutputKindCount; ++i) {
        s += (i == 0                      ? ""
              : i + 1 == kOutputKindCount ? " or "
                                          : ", ") +
             std::string(kOutputKinds[i].pszEnding);
    }
    return s;
}
