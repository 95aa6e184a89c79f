// SPDX-License-Identifier: MIT
// One PNG: the last frame only.
#include "file_output.h"
#include "image_write.h"

namespace {

// Converts the picture to RGB and writes it at once to the open file, which Finish completes or
// Abandon drops. Ticks are not filtered here: each call runs WritePng on the same file, so
// choosing the one frame is up to the caller.
bool Frame(OutputState *pState, unsigned, int w, int h, const uint8_t *pBgr, int nStride,
           std::string *pError) {
    FileOutput *p = OutputOf<FileOutput>(pState);
    RgbFromBgr(w, h, pBgr, nStride, &p->rgb);
    RgbImage image = {w, h, p->rgb.data()};
    std::string sWhy;
    return WritePng(p->file.pFile, image, &sWhy) ||
           OutputCannotWrite(p->settings.sPath, sWhy, pError);
}

bool Finish(OutputState *pState, std::string *pError) {
    FileOutput *p = OutputOf<FileOutput>(pState);
    // Passes true because no encoder stays open between calls.
    bool bOk = FileOutputFinish(p, true, "", pError);
    delete p;
    return bOk;
}

void Abandon(OutputState *pState) {
    FileOutput *p = OutputOf<FileOutput>(pState);
    if (p == nullptr) return;
    OutputFileAbandon(&p->file);
    delete p;
}

}  // namespace

extern const OutputWriter kPngWriter = {FileOutputBegin<FileOutput>, Frame, Finish, Abandon};
