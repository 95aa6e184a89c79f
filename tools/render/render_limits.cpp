// SPDX-License-Identifier: MIT
// The output formats' limits, from the table of output kinds.
#include "render_limits.h"

#include <cstdint>

// Compares a picture's size with the table row of its output kind, the sides first and then the
// pixel count, and reports the first limit exceeded. A side limit of 0 accepts every size,
// whatever the pixel limit says.
bool CheckRenderLimits(RenderOutKind kind, const std::string &sOut, int w, int h,
                       std::string *pError) {
    const OutputKindInfo *pInfo = OutputKindInfoOf(kind);
    if (pInfo->nMaxSide == 0) return true;
    std::string sWhy;
    if (w > pInfo->nMaxSide || h > pInfo->nMaxSide) {
        sWhy = " pictures are at most " + std::to_string(pInfo->nMaxSide) + " pixels a side";
    } else if (pInfo->nMaxPixels != 0 && (int64_t)w * h > pInfo->nMaxPixels) {
        sWhy = " pictures are at most " + std::to_string(pInfo->nMaxPixels) + " pixels";
    } else {
        return true;
    }
    *pError = "cannot write " + sOut + ": " + pInfo->pszName + sWhy + ", and the picture is " +
              std::to_string(w) + " x " + std::to_string(h);
    return false;
}
