// SPDX-License-Identifier: MIT
// Frames into files: the writer of the output's kind, with what its row
// in the table of kinds says.
#include "render_output.h"

#include "band_pool.h"
#include "frame_folder.h"
#include "output_file.h"

#include <sys/stat.h>

// Passes a run's frames to the writer of the output's kind through its function pointers.
// OutputBegin has to come first, as it fills in the settings, the table row and the writer's state
// that the other functions use. OutputFinish or OutputAbandon then hands that state back.
bool OutputBegin(const RenderArgs &args, RenderOutput *pOut, std::string *pError) {
    OutputSettings &settings = pOut->settings;
    settings.kind = args.kind;
    settings.sPath = args.sOut;
    settings.nLastTick = args.nTicks;
    settings.nQuality = args.nQuality;
    settings.nThreads = args.nThreads != 0 ? args.nThreads : DefaultThreadCount();
    settings.sCodec = args.sCodec;
    settings.nBitrateKbps = args.nBitrateKbps;
    pOut->sPath = args.sOut;
    pOut->pInfo = OutputKindInfoOf(args.kind);
    pOut->pWriter = FindOutputWriter(args.kind);
    pOut->pState = pOut->pWriter->pfnBegin(settings, pError);
    return pOut->pState != nullptr;
}

uint64_t OutputBytes(const RenderOutput *pOut) {
    struct stat st;
    if (!pOut->pInfo->bFolder) {
        return stat(pOut->sPath.c_str(), &st) == 0 ? (uint64_t)st.st_size : 0;
    }
    uint64_t cb = 0;
    // Ticks count from 0 through nLastTick, so 10 ticks mean up to 11 files; one that stat cannot
    // find adds nothing.
    for (unsigned nTick = 0; nTick <= pOut->settings.nLastTick; ++nTick) {
        if (stat(FrameFilePath(pOut->sPath, nTick).c_str(), &st) == 0) cb += (uint64_t)st.st_size;
    }
    return cb;
}

unsigned OutputFrameCount(const RenderOutput *pOut) {
    return pOut->pInfo->bEveryFrame ? pOut->settings.nLastTick + 1 : 1;
}

bool OutputWantsEveryFrame(const RenderOutput *pOut) { return pOut->pInfo->bEveryFrame; }

bool OutputFrame(RenderOutput *pOut, unsigned nTick, int w, int h, const uint8_t *pBgr, int nStride,
                 std::string *pError) {
    // Comes before the null check, because a run that reads only the last frame passes null for
    // the others.
    if (!pOut->pInfo->bEveryFrame && nTick != pOut->settings.nLastTick) return true;
    if (pBgr == nullptr)
        return OutputCannotWrite(pOut->sPath, "frame " + std::to_string(nTick) + " is missing",
                                 pError);
    return pOut->pWriter->pfnFrame(pOut->pState, nTick, w, h, pBgr, nStride, pError);
}

bool OutputFinish(RenderOutput *pOut, std::string *pError) {
    OutputState *pState = pOut->pState;
    // Cleared before the call, so an OutputAbandon after a failed finish does not pass the same
    // state twice.
    pOut->pState = nullptr;
    return pOut->pWriter->pfnFinish(pState, pError);
}

void OutputAbandon(RenderOutput *pOut) {
    // The state can be null here, after a failed begin or finish, so pfnAbandon has to accept
    // null.
    if (pOut->pWriter != nullptr) pOut->pWriter->pfnAbandon(pOut->pState);
    pOut->pState = nullptr;
}
