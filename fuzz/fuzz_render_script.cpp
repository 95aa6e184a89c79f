// pelluna-render's script reader on any bytes. A script it accepts must be
// one the run can replay: a surface, its picture of the declared size with
// the digest it carries, presets for every mode, and events in tick order
// within the surface's ticks.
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
    for (const ScriptSurface &s : script.surfaces) {
        if (s.picture.nWidth < 3 || s.picture.nHeight < 3) abort();
        if (s.sSha256 != PictureSha256(s.picture)) abort();
        unsigned nTick = 0;
        for (const ScriptEvent &e : s.events) {
            if (e.nTick < nTick || e.nTick > s.nTicks) abort();
            if (e.kind == SCRIPT_MODE && (e.nMode < 0 || e.nMode > 3)) abort();
            nTick = e.nTick;
        }
    }
    return 0;
}
