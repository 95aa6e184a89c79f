// SPDX-License-Identifier: MIT
// A video in any container (the kind in the settings): the renderer's BGR
// rows go to the codec as they are, started by the first frame.
#include "file_output.h"
#include "video_output.h"

namespace {

// Feeds frames to a VideoOutput that writes into the file held by base. The first Frame call
// starts it, since the picture size is known only then, and later calls reuse it. Finish ends the
// video before the file, and Abandon drops them in the same order.
struct VideoFileOutput {
    FileOutput base;
    VideoOutput *pVideo = nullptr;
};

bool Frame(OutputState *pState, unsigned nTick, int w, int h, const uint8_t *pBgr, int nStride,
           std::string *pError) {
    VideoFileOutput *p = OutputOf<VideoFileOutput>(pState);
    const OutputSettings &settings = p->base.settings;
    std::string sWhy;
    if (p->pVideo == nullptr) {
        VideoSetup setup;
        setup.nWidth = w;
        setup.nHeight = h;
        // Only a negative quality selects the default; 0 is passed on as a real setting.
        setup.nQuality = settings.nQuality >= 0 ? settings.nQuality : kVideoDefaultQuality;
        setup.nBitrateKbps = settings.nBitrateKbps;
        setup.nThreads = settings.nThreads;
        setup.nFrameMs = kFramePeriodMs;
        // Ticks count from 0, so a last tick of 99 means 100 frames.
        p->pVideo = VideoBegin(p->base.file.pFile, settings.sPath, settings.kind, settings.sCodec,
                               setup, settings.nLastTick + 1, &sWhy);
    }
    bool bOk = p->pVideo != nullptr && VideoAddFrame(p->pVideo, nTick, pBgr, nStride, &sWhy);
    return bOk || OutputCannotWrite(settings.sPath, sWhy, pError);
}

bool Finish(OutputState *pState, std::string *pError) {
    VideoFileOutput *p = OutputOf<VideoFileOutput>(pState);
    std::string sWhy;
    // VideoEnd frees the video whether or not it succeeds, so pVideo must not be used after this.
    bool bEnded = p->pVideo == nullptr || VideoEnd(p->pVideo, &sWhy);
    bool bOk = FileOutputFinish(&p->base, bEnded, sWhy, pError);
    delete p;
    return bOk;
}

void Abandon(OutputState *pState) {
    VideoFileOutput *p = OutputOf<VideoFileOutput>(pState);
    if (p == nullptr) return;
    // Needs no null test, unlike the other writers' handles: VideoAbandon returns at once on null.
    VideoAbandon(p->pVideo);
    OutputFileAbandon(&p->base.file);
    delete p;
}

}  // namespace

extern const OutputWriter kVideoWriter = {FileOutputBegin<VideoFileOutput>, Frame, Finish, Abandon};
