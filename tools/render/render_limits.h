// SPDX-License-Identifier: MIT
// What each output format can hold (its row in output_kinds.h), checked
// before a run renders anything.
#ifndef PELLUNA_RENDER_RENDER_LIMITS_H
#define PELLUNA_RENDER_RENDER_LIMITS_H

#include <string>

#include "output_kinds.h"

// Whether a w x h picture fits the output; false with the reason, naming
// sOut, the format and its limit. A video's limits are its codec's
// (VideoCheckSize).
bool CheckRenderLimits(RenderOutKind kind, const std::string &sOut, int w, int h,
                       std::string *pError);

#endif  // PELLUNA_RENDER_RENDER_LIMITS_H
