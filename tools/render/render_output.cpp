// Frames into files: the chosen writer behind a temporary file.
#include "render_output.h"

#include "band_pool.h"
#include "frame_folder.h"

#include <sys/stat.h>

namespace {

bool IsVideo(const RenderOutput *pOut) { return pOut->kind == OUT_MP4 || pOut->kind == OUT_WEBM; }

// Video takes the renderer's BGR rows as they are.
bool AddVideoFrame(RenderOutput *pOut, unsigned nTick, int w, int h, const uint8_t *pBgr,
                   int nStride, std::string *pError) {
    std::string sWhy;
    if (pOut->pVideo == nullptr) {
        VideoSetup setup;
        setup.nWidth = w;
        setup.nHeight = h;
        setup.nQuality = pOut->nQuality >= 0 ? pOut->nQuality : kVideoDefaultQuality;
        setup.nBitrateKbps = pOut->nBitrateKbps;
        setup.nThreads = pOut->nThreads;
        setup.nFrameMs = kFramePeriodMs;
        pOut->pVideo = VideoBegin(pOut->file.pFile, pOut->sPath, pOut->kind, pOut->sCodec, setup,
                                  pOut->nLastTick + 1, &sWhy);
    }
    bool bOk = pOut->pVideo != nullptr && VideoAddFrame(pOut->pVideo, nTick, pBgr, nStride, &sWhy);
    return bOk || OutputCannotWrite(pOut->sPath, sWhy, pError);
}

bool AddAnimationFrame(RenderOutput *pOut, unsigned nTick, const RgbImage &image,
                       std::string *pError) {
    std::string sWhy;
    bool bOk;
    if (pOut->kind == OUT_GIF) {
        if (pOut->pGif == nullptr) {
            pOut->pGif = GifBegin(pOut->file.pFile, image.nWidth, image.nHeight, &sWhy);
        }
        bOk = pOut->pGif != nullptr && GifAddFrame(pOut->pGif, image, kGifDelayCs, &sWhy);
    } else {
        if (pOut->pWebp == nullptr) {
            pOut->pWebp = WebpBegin(pOut->file.pFile, image.nWidth, image.nHeight, pOut->nQuality,
                                    pOut->nThreads, &sWhy);
        }
        bOk = pOut->pWebp != nullptr &&
              WebpAddFrame(pOut->pWebp, image, (int)nTick * kFramePeriodMs, &sWhy);
    }
    return bOk || OutputCannotWrite(pOut->sPath, sWhy, pError);
}

}  // namespace

bool OutputBegin(const RenderArgs &args, RenderOutput *pOut, std::string *pError) {
    pOut->kind = args.kind;
    pOut->sPath = args.sOut;
    pOut->nLastTick = args.nTicks;
    pOut->nQuality = args.nQuality;
    pOut->nThreads = args.nThreads != 0 ? args.nThreads : DefaultThreadCount();
    pOut->sCodec = args.sCodec;
    pOut->nBitrateKbps = args.nBitrateKbps;
    if (pOut->kind == OUT_FRAMES) {
        pOut->pFrames = FrameFolderBegin(pOut->sPath, pOut->nLastTick, pOut->nThreads, pError);
        return pOut->pFrames != nullptr;
    }
    return OutputFileOpen(pOut->sPath, &pOut->file, pError);
}

uint64_t OutputBytes(const RenderOutput *pOut) {
    struct stat st;
    if (pOut->kind != OUT_FRAMES) {
        return stat(pOut->sPath.c_str(), &st) == 0 ? (uint64_t)st.st_size : 0;
    }
    uint64_t cb = 0;
    for (unsigned nTick = 0; nTick <= pOut->nLastTick; ++nTick) {
        if (stat(FrameFilePath(pOut->sPath, nTick).c_str(), &st) == 0) cb += (uint64_t)st.st_size;
    }
    return cb;
}

unsigned OutputFrameCount(const RenderOutput *pOut) {
    return pOut->kind == OUT_PNG ? 1 : pOut->nLastTick + 1;
}

bool OutputWantsEveryFrame(const RenderOutput *pOut) { return pOut->kind != OUT_PNG; }

bool OutputFrame(RenderOutput *pOut, unsigned nTick, int w, int h, const uint8_t *pBgr, int nStride,
                 std::string *pError) {
    if (pOut->kind == OUT_PNG && nTick != pOut->nLastTick) return true;
    if (pBgr == nullptr)
        return OutputCannotWrite(pOut->sPath, "frame " + std::to_string(nTick) + " is missing",
                                 pError);
    if (IsVideo(pOut)) return AddVideoFrame(pOut, nTick, w, h, pBgr, nStride, pError);
    if (pOut->kind == OUT_FRAMES) {
        return FrameFolderAdd(pOut->pFrames, nTick, w, h, pBgr, nStride, pError);
    }
    RgbFromBgr(w, h, pBgr, nStride, &pOut->rgb);
    RgbImage image = {w, h, pOut->rgb.data()};
    switch (pOut->kind) {
    case OUT_PNG: {
        std::string sWhy;
        return WritePng(pOut->file.pFile, image, &sWhy) ||
               OutputCannotWrite(pOut->sPath, sWhy, pError);
    }
    default: return AddAnimationFrame(pOut, nTick, image, pError);
    }
}

bool OutputFinish(RenderOutput *pOut, std::string *pError) {
    if (pOut->kind == OUT_FRAMES) {
        FrameFolder *pFrames = pOut->pFrames;
        pOut->pFrames = nullptr;
        return FrameFolderEnd(pFrames, pError);
    }
    std::string sWhy;
    bool bOk = true;
    if (pOut->pGif != nullptr) {
        bOk = GifEnd(pOut->pGif, &sWhy);
        pOut->pGif = nullptr;
    }
    if (pOut->pWebp != nullptr) {
        int nEndMs = (int)(pOut->nLastTick + 1) * kFramePeriodMs;
        bOk = WebpEnd(pOut->pWebp, nEndMs, &sWhy);
        pOut->pWebp = nullptr;
    }
    if (pOut->pVideo != nullptr) {
        bOk = VideoEnd(pOut->pVideo, &sWhy);
        pOut->pVideo = nullptr;
    }
    if (!bOk) {
        OutputFileAbandon(&pOut->file);
        return OutputCannotWrite(pOut->sPath, sWhy, pError);
    }
    return OutputFileCommit(&pOut->file, pError);
}

void OutputAbandon(RenderOutput *pOut) {
    std::string sIgnored;
    if (pOut->pGif != nullptr) GifEnd(pOut->pGif, &sIgnored);
    if (pOut->pWebp != nullptr) WebpAbandon(pOut->pWebp);
    VideoAbandon(pOut->pVideo);
    FrameFolderAbandon(pOut->pFrames);
    pOut->pFrames = nullptr;
    pOut->pGif = nullptr;
    pOut->pWebp = nullptr;
    pOut->pVideo = nullptr;
    OutputFileAbandon(&pOut->file);
}
