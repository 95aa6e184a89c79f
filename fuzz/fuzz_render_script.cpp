// SPDX-License-Identifier: MIT
// pelluna-render's script reader on any bytes. A script it accepts must be
// one the run can replay: a last surface whose picture has the declared
// size and the digest it carries, and events in tick order within each
// surface's ticks.
#include <stdlib.h>

#include <string>

#include "render_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData) {
    RenderScript script;
    std::string sError;
    if (!ParseRenderScript(pData, cbData, &script, &sError)) {
        if (sError.empty() || sError.find('\n') != std::string::npos) abort();
        return 0;
    }
    if (script.surfaces.empty()) abort();
    const Picture &last = script.surfaces.back().picture;
    if (last.bgr.size() != (size_t)last.nStride * (size_t)last.nHeight) abort();
    if (script.surfaces.back().sSha256 != PictureSha256(last)) abort();
    for (const ScriptSurface &s : script.surfaces) {
        if (s.picture.nWidth < 3 || s.picture.nHeight < 3 || s.sSha256.size() != 64) abort();
        unsigned nTick = 0;
        for (const ScriptEvent &e : s.events) {
            if (e.nTick < nTick || e.nTick > s.nTicks) abort();
            if (e.kind == SCRIPT_MODE && (e.nMode < 0 || e.nMode > 3)) abort();
            nTick = e.nTick;
        }
    }
    return 0;
}
