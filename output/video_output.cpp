// SPDX-License-Identifier: MIT
// Frames to packets to the container.
#include "video_output.h"

#include <algorithm>

#include "video_container.h"

// Carries one video from setup to a finished container. VideoBegin opens the encoder and then the
// muxer; VideoAddFrame turns each picture into Y'CbCr and passes it to the encoder, whose packets
// go to the muxer through the container's pfnPacket. VideoEnd flushes and completes, while
// VideoAbandon releases what is left and is also the cleanup of the other two. The encoder and
// muxer belong to this struct; the codec and container tables are only pointed to.
struct VideoOutput {
    const VideoCodec *pCodec = nullptr;
    VideoEncoder *pEncoder = nullptr;
    const VideoContainer *pContainer = nullptr;
    VideoMuxer *pMuxer = nullptr;
    VideoSetup setup;
    unsigned nFrames = 0;
    YuvFrame frame;  // reused for every frame
};

namespace {

// What decoders show of a picture side.
int ShownSide(const VideoCodec *pCodec, int n) {
    int nStep = pCodec->nShowStep;
    // Rounds up to a whole step, then applies the minimum: with a step of 8, 50 becomes 57 / 8 * 8
    // = 56.
    return std::max((n + nStep - 1) / nStep * nStep, pCodec->nMinShown);
}

}  // namespace

bool VideoCheckSize(const std::string &sCodec, int w, int h, std::string *pError) {
    const VideoCodec *pCodec = FindVideoCodec(sCodec);
    if (!pCodec) {
        *pError = "no " + sCodec + " encoder (there are " + VideoCodecNames() + ")";
        return false;
    }
    return VideoFits(pCodec, w, h, pError);
}

VideoOutput *VideoBegin(FILE *pFile, const std::string &sPath, RenderOutKind kind,
                        const std::string &sCodec, const VideoSetup &setup, unsigned nFrames,
                        std::string *pError) {
    const VideoCodec *pCodec = FindVideoCodec(sCodec);
    const VideoContainer *pContainer = FindVideoContainer(kind);
    if (!pCodec || !pContainer) {
        *pError = "this build has no " + sCodec + " encoder or no such container (it has " +
                  VideoCodecNames() + ")";
        return nullptr;
    }
    // Refused before anything is allocated, so there is nothing to release here.
    if (!VideoFits(pCodec, setup.nWidth, setup.nHeight, pError)) return nullptr;
    VideoOutput *p = new VideoOutput;
    p->pCodec = pCodec;
    p->pContainer = pContainer;
    p->setup = setup;
    p->nFrames = nFrames;
    p->pEncoder = pCodec->pfnOpen(setup, pError);
    if (p->pEncoder) {
        VideoStream stream = {pFile,
                              sPath,
                              pCodec,
                              p->pEncoder,
                              setup,
                              nFrames,
                              ShownSide(pCodec, setup.nWidth),
                              ShownSide(pCodec, setup.nHeight)};
        p->pMuxer = pContainer->pfnBegin(stream, pError);
    }
    // Catches both failures: an encoder that did not open leaves pMuxer null as well.
    if (!p->pMuxer) {
        VideoAbandon(p);
        return nullptr;
    }
    return p;
}

bool VideoAddFrame(VideoOutput *p, unsigned nIndex, const uint8_t *pBgr, int nStride,
                   std::string *pError) {
    YuvFromBgr(pBgr, nStride, p->setup.nWidth, p->setup.nHeight, p->pCodec->nAlign, &p->frame);
    // Widened before multiplying, so long videos do not wrap at 32 bits; index 4 at 30 ms starts
    // at 120.
    int64_t nTimeMs = (int64_t)nIndex * p->setup.nFrameMs;
    return p->pCodec->pfnEncode(p->pEncoder, p->frame, nTimeMs, p->pContainer->pfnPacket, p->pMuxer,
                                pError);
}

bool VideoEnd(VideoOutput *p, std::string *pError) {
    // Flushed first, because packets the encoder still holds must reach the muxer before the
    // container is completed.
    bool bOk = p->pCodec->pfnFlush(p->pEncoder, p->pContainer->pfnPacket, p->pMuxer, pError);
    // One period past the last frame's start, from the count given to VideoBegin: 10 frames of 30
    // ms end at 300.
    int64_t nEndMs = (int64_t)p->nFrames * p->setup.nFrameMs;
    if (bOk) {
        bOk = p->pContainer->pfnEnd(p->pMuxer, nEndMs, pError);
        // pfnEnd has used up the muxer even if it failed; cleared so that VideoAbandon does not
        // abandon it again.
        p->pMuxer = nullptr;
    }
    VideoAbandon(p);
    return bOk;
}

void VideoAbandon(VideoOutput *p) {
    if (!p) return;
    if (p->pMuxer) p->pContainer->pfnAbandon(p->pMuxer);
    p->pCodec->pfnClose(p->pEncoder);
    delete p;
}
