// SPDX-License-Identifier: MIT
// A WebP animation, started by the first frame, each frame starting where
// its tick's period does.
#include "file_output.h"
#include "image_write.h"

namespace {

// Converts each picture to RGB and adds it to an animation that the first frame starts. Frames are
// placed by start time, so Finish supplies the end time that closes the last one. The WebP writer
// works on the file in base and is therefore ended or abandoned before it.
struct WebpOutput {
    FileOutput base;
    WebpWriter *pWebp = nullptr;
};

bool Frame(OutputState *pState, unsigned nTick, int w, int h, const uint8_t *pBgr, int nStride,
           std::string *pError) {
    WebpOutput *p = OutputOf<WebpOutput>(pState);
    const OutputSettings &settings = p->base.settings;
    RgbFromBgr(w, h, pBgr, nStride, &p->base.rgb);
    RgbImage image = {w, h, p->base.rgb.data()};
    std::string sWhy;
    if (p->pWebp == nullptr) {
        p->pWebp = WebpBegin(p->base.file.pFile, w, h, settings.nQuality, settings.nThreads, &sWhy);
    }
    // The start time comes from the tick, not from a count of calls: tick 4 at 30 ms starts at
    // 120.
    bool bOk =
        p->pWebp != nullptr && WebpAddFrame(p->pWebp, image, (int)nTick * kFramePeriodMs, &sWhy);
    return bOk || OutputCannotWrite(settings.sPath, sWhy, pError);
}

bool Finish(OutputState *pState, std::string *pError) {
    WebpOutput *p = OutputOf<WebpOutput>(pState);
    std::string sWhy;
    // Gives the last frame a full period: last tick 99 at 30 ms starts at 2970 and ends at 3000.
    int nEndMs = (int)(p->base.settings.nLastTick + 1) * kFramePeriodMs;
    bool bEnded = p->pWebp == nullptr || WebpEnd(p->pWebp, nEndMs, &sWhy);
    bool bOk = FileOutputFinish(&p->base, bEnded, sWhy, pError);
    delete p;
    return bOk;
}

void Abandon(OutputState *pState) {
    WebpOutput *p = OutputOf<WebpOutput>(pState);
    if (p == nullptr) return;
    if (p->pWebp != nullptr) WebpAbandon(p->pWebp);
    OutputFileAbandon(&p->base.file);
    delete p;
}

}  // namespace

extern const OutputWriter kWebpWriter = {FileOutputBegin<WebpOutput>, Frame, Finish, Abandon};
