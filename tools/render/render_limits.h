// What each output format can hold, checked before a run renders anything.
#ifndef PELLUNA_RENDER_RENDER_LIMITS_H
#define PELLUNA_RENDER_RENDER_LIMITS_H

#include <cstdint>
#include <string>

#include "render_args.h"

// One output format's own limits.
struct RenderLimits {
    RenderOutKind kind;
    const char *pszName;  // as a message names it
    int nMaxSide;         // pixels on a side
    int nMaxPixels;       // pixels in all; 0 for no limit beyond the sides
};

// The limits of kind, or null: a video's depend on its codec (VideoCheckSize).
const RenderLimits *RenderLimitsOf(RenderOutKind kind);

// Whether a w x h picture fits the output; false with the reason, naming
// sOut, the format and its limit.
bool CheckRenderLimits(RenderOutKind kind, const std::string &sOut, int w, int h,
                       std::string *pError);

#endif  // PELLUNA_RENDER_RENDER_LIMITS_H
