// SPDX-License-Identifier: MIT
// A folder of PNG files, one per tick, encoded by workers as they come.
#include "frame_folder.h"
#include "output_writer.h"

namespace {

OutputState *Begin(const OutputSettings &settings, std::string *pError) {
    return AsOutputState(
        FrameFolderBegin(settings.sPath, settings.nLastTick, settings.nThreads, pError));
}

bool Frame(OutputState *pState, unsigned nTick, int w, int h, const uint8_t *pBgr, int nStride,
           std::string *pError) {
    return FrameFolderAdd(OutputOf<FrameFolder>(pState), nTick, w, h, pBgr, nStride, pError);
}

bool Finish(OutputState *pState, std::string *pError) {
    return FrameFolderEnd(OutputOf<FrameFolder>(pState), pError);
}

void Abandon(OutputState *pState) { FrameFolderAbandon(OutputOf<FrameFolder>(pState)); }

}  // namespace

extern const OutputWriter kFramesWriter = {Begin, Frame, Finish, Abandon};
