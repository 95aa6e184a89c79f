// SPDX-License-Identifier: MIT
// pelluna-render: the demonstration run offline on the headless back end,
// writing what its window shows to PNG, a directory of PNGs, GIF, WebP, MP4 or WebM.
// Exit codes: 0 written, 1 output not written, 2 bad command line or picture.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "output_file.h"
#include "pelluna_version.h"
#include "picture_load.h"
#include "picture_resource.h"
#include "render_args.h"
#include "render_limits.h"
#include "render_output.h"
#include "render_progress.h"
#include "render_run.h"
#include "render_script.h"
#include "video_output.h"
#include "pelluna/ripple_simd.h"
#include "pelluna/win32.h"

namespace {

// What the frame callback writes to.
struct Sink {
    RenderOutput *pOut;
    RenderProgress *pProgress;
};

bool TakeFrame(void *pUser, unsigned nTick, int w, int h, const uint8_t *pBgr, int nStride,
               std::string *pError) {
    Sink *pSink = static_cast<Sink *>(pUser);
    if (!OutputFrame(pSink->pOut, nTick, w, h, pBgr, nStride, pError)) return false;
    ProgressUpdate(pSink->pProgress, nTick);
    return true;
}

int Complain(const std::string &sWhy, int nExitCode) {
    std::fprintf(stderr, "pelluna-render: %s\n", sWhy.c_str());
    return nExitCode;
}

// "812 bytes", "14.2 KiB", "3.1 MiB".
std::string Size(uint64_t cb) {
    if (cb < 1024) return std::to_string(cb) + " bytes";
    char sz[32];
    double d = (double)cb / (cb < (1u << 20) ? 1024.0 : 1048576.0);
    std::snprintf(sz, sizeof sz, "%.1f %s", d, cb < (1u << 20) ? "KiB" : "MiB");
    return sz;
}

// What a person at a terminal wants to know when the run ends.
void SayWritten(const RenderOutput &out) {
    if (!isatty(STDERR_FILENO)) return;
    unsigned nFrames = OutputFrameCount(&out);
    std::fprintf(stderr, "pelluna-render: wrote %s (%s, %u frame%s)\n", out.sPath.c_str(),
                 Size(OutputBytes(&out)).c_str(), nFrames, nFrames == 1 ? "" : "s");
}

bool IsFolder(const std::string &sPath) {
    struct stat st;
    return stat(sPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The size of the picture the run shows: the given one, or the embedded one
// as the stand-in serves it.
void PictureSize(const Picture *pPicture, int *pw, int *ph) {
    if (pPicture) {
        *pw = pPicture->nWidth;
        *ph = pPicture->nHeight;
        return;
    }
    *pw = 0;
    *ph = 0;
    HBITMAP hbm = LoadBitmapA(GetModuleHandleA(NULL), kPictureResource);
    BITMAP bm = {};
    if (hbm != NULL && GetObjectA(hbm, sizeof bm, &bm) == (int)sizeof bm) {
        *pw = bm.bmWidth;
        *ph = bm.bmHeight;
    }
    if (hbm != NULL) DeleteObject(hbm);
}

int Render(const RenderArgs &args, const Picture *pPicture, const RenderInput *pInput) {
    std::string sError;
    RenderOutput out;
    if (!OutputBegin(args, &out, &sError)) return Complain(sError, 1);
    RenderProgress progress;
    ProgressBegin(&progress, args.nTicks);
    Sink sink = {&out, &progress};
    bool bOk =
        RenderRun(args, pPicture, OutputWantsEveryFrame(&out), TakeFrame, &sink, &sError, pInput);
    if (bOk) bOk = OutputFinish(&out, &sError);
    ProgressEnd(&progress);
    if (!bOk) {
        OutputAbandon(&out);
        return Complain(sError, 1);
    }
    SayWritten(out);
    return 0;
}

// --script: the last surface of the recording takes the run's picture,
// kernel and ticks; a --picture given beside it must hold the same cells.
bool TakeScript(RenderArgs *pArgs, Picture *pPicture, ScriptSurface *pSurface,
                std::string *pError) {
    RenderScript script;
    if (!LoadRenderScript(pArgs->sScript, &script, pError)) return false;
    *pSurface = script.surfaces.back();
    Picture &mine = pSurface->picture;
    if (!pArgs->sPicture.empty()) {
        std::string sSha = PictureSha256(*pPicture);
        if (pPicture->nWidth != mine.nWidth || pPicture->nHeight != mine.nHeight ||
            sSha != pSurface->sSha256) {
            *pError = "--picture " + pArgs->sPicture + " is " + std::to_string(pPicture->nWidth) +
                      " x " + std::to_string(pPicture->nHeight) + " with sha256 " + sSha +
                      "; the script's picture is " + std::to_string(mine.nWidth) + " x " +
                      std::to_string(mine.nHeight) + " with sha256 " + pSurface->sSha256;
            return false;
        }
    }
    *pPicture = mine;
    pArgs->nTicks = pSurface->nTicks;
    pArgs->bWide = pSurface->bWide;
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    RenderArgs args;
    std::string sError;
    if (!ParseRenderArgs(argc, argv, &args, &sError, IsFolder)) {
        std::fprintf(stderr, "pelluna-render: %s\ntry 'pelluna-render --help'\n", sError.c_str());
        return 2;
    }
    if (args.bHelp) {
        std::fputs(RenderUsage(), stdout);
        return 0;
    }
    if (args.bVersion) {
        std::printf("pelluna-render (Pelluna) %s\nengine: %s\n%s\n", PELLUNA_VERSION,
                    RippleSimdName(), PELLUNA_COPYRIGHT);
        return 0;
    }
    Picture picture;
    if (!args.sPicture.empty() && !LoadPicture(args.sPicture, &picture, &sError)) {
        return Complain(sError, 2);
    }
    ScriptSurface surface;
    ScriptReplay replay;
    RenderInput input = {};
    if (!args.sScript.empty()) {
        if (!TakeScript(&args, &picture, &surface, &sError)) return Complain(sError, 2);
        input = ScriptInput(surface, &replay);
    }
    bool bOwnPicture = !args.sPicture.empty() || !args.sScript.empty();
    const Picture *pPicture = bOwnPicture ? &picture : nullptr;  // null: the embedded one
    int w, h;
    PictureSize(pPicture, &w, &h);
    if (!CheckRenderClicks(args, w, h, &sError)) return Complain(sError, 2);
    bool bVideo = OutputKindIsVideo(*OutputKindInfoOf(args.kind));
    if (bVideo && !VideoCheckSize(args.sCodec, w, h, &sError)) return Complain(sError, 2);
    if (!CheckRenderLimits(args.kind, args.sOut, w, h, &sError)) return Complain(sError, 2);
    // An interrupted render leaves no temporary file behind.
    OutputFileCatchSignals();
    return Render(args, pPicture, args.sScript.empty() ? nullptr : &input);
}
