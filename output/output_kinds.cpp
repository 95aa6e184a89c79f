// The one table of output kinds.
#include "output_kinds.h"

#include <cstring>

namespace {

struct OutputKindRow {
    const char *pszEnding;
    RenderOutKind kind;
};
// A frame folder's files are PNGs: its row is for the folder itself.
const OutputKindRow kOutputKinds[] = {{".png", OUT_PNG}, {".gif", OUT_GIF},   {".webp", OUT_WEBP},
                                      {".mp4", OUT_MP4}, {".webm", OUT_WEBM}, {"/", OUT_FRAMES}};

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

bool OutputKindOf(const std::string &sPath, RenderOutKind *pKind) {
    for (const OutputKindRow &row : kOutputKinds) {
        bool bNamed = sPath.size() > std::strlen(row.pszEnding) || row.kind == OUT_FRAMES;
        if (bNamed && EndsWithAnyCase(sPath, row.pszEnding)) {
            *pKind = row.kind;
            return true;
        }
    }
    return false;
}

bool OutputKindIsFolder(RenderOutKind kind) { return kind == OUT_FRAMES; }

std::string OutputKindEndings(void) {
    std::string s;
    const size_t n = sizeof(kOutputKinds) / sizeof(kOutputKinds[0]);
    for (size_t i = 0; i < n; ++i) {
        s += (i == 0 ? "" : i + 1 == n ? " or " : ", ") + std::string(kOutputKinds[i].pszEnding);
    }
    return s;
}
