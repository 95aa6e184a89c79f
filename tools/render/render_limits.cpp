// The output formats' limits, one row each. Pictures are at most 16384 on
// a side (picture_load.h), so only a format below that ever refuses one.
#include "render_limits.h"

namespace {

const RenderLimits kLimits[] = {
    // PNG allows 2^31 - 1; libpng writes up to its default of 1000000.
    {OUT_PNG, "PNG", 1000000, 0},
    {OUT_FRAMES, "PNG", 1000000, 0},
    // The logical screen and every frame count 16 bits a side.
    {OUT_GIF, "GIF", 65535, 0},
    // VP8X stores 24 bits, but libwebp encodes at most 16383 a side.
    {OUT_WEBP, "WebP", 16383, 0},
};

}  // namespace

const RenderLimits *RenderLimitsOf(RenderOutKind kind) {
    for (const RenderLimits &limits : kLimits) {
        if (limits.kind == kind) return &limits;
    }
    return nullptr;
}

bool CheckRenderLimits(RenderOutKind kind, const std::string &sOut, int w, int h,
                       std::string *pError) {
    const RenderLimits *pLimits = RenderLimitsOf(kind);
    if (pLimits == nullptr) return true;
    std::string sWhy;
    if (w > pLimits->nMaxSide || h > pLimits->nMaxSide) {
        sWhy = " pictures are at most " + std::to_string(pLimits->nMaxSide) + " pixels a side";
    } else if (pLimits->nMaxPixels != 0 && (int64_t)w * h > pLimits->nMaxPixels) {
        sWhy = " pictures are at most " + std::to_string(pLimits->nMaxPixels) + " pixels";
    } else {
        return true;
    }
    *pError = "cannot write " + sOut + ": " + pLimits->pszName + sWhy + ", and the picture is " +
              std::to_string(w) + " x " + std::to_string(h);
    return false;
}
