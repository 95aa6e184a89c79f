// SPDX-License-Identifier: MIT
// A GIF animation, started by the first frame.
#include "file_output.h"
#include "image_write.h"

namespace {

// GIF delays count centiseconds; a frame period of 30 ms becomes 3.
const int kGifDelayCs = kFramePeriodMs / 10;

// pGif stays null until the first frame brings the picture size, so Finish and Abandon both allow
// for a run without frames.
struct GifOutput {
    FileOutput base;
    GifWriter *pGif = nullptr;
};

bool Frame(OutputState *pState, unsigned, int w, int h, const uint8_t *pBgr, int nStride,
           std::string *pError) {
    GifOutput *p = OutputOf<GifOutput>(pState);
    RgbFromBgr(w, h, pBgr, nStride, &p->base.rgb);
    RgbImage image = {w, h, p->base.rgb.data()};
    std::string sWhy;
    if (p->pGif == nullptr) p->pGif = GifBegin(p->base.file.pFile, w, h, &sWhy);
    // The tick is ignored: each frame gets the same delay, so timing depends on frames arriving in
    // order and without gaps.
    bool bOk = p->pGif != nullptr && GifAddFrame(p->pGif, image, kGifDelayCs, &sWhy);
    return bOk || OutputCannotWrite(p->base.settings.sPath, sWhy, pError);
}

bool Finish(OutputState *pState, std::string *pError) {
    GifOutput *p = OutputOf<GifOutput>(pState);
    std::string sWhy;
    // With no frame there is no writer to end, and that counts as success.
    bool bEnded = p->pGif == nullptr || GifEnd(p->pGif, &sWhy);
    bool bOk = FileOutputFinish(&p->base, bEnded, sWhy, pError);
    delete p;
    return bOk;
}

void Abandon(OutputState *pState) {
    GifOutput *p = OutputOf<GifOutput>(pState);
    if (p == nullptr) return;
    std::string sIgnored;
    // Ended only to let go of the writer, while its file is still open; the result no longer
    // matters.
    if (p->pGif != nullptr) GifEnd(p->pGif, &sIgnored);
    OutputFileAbandon(&p->base.file);
    delete p;
}

}  // namespace

extern const OutputWriter kGifWriter = {FileOutputBegin<GifOutput>, Frame, Finish, Abandon};
