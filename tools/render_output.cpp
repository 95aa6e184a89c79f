// Frames into files: the chosen writer behind a temporary file.
#include "render_output.h"

#include "band_pool.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Repacks BGR rows, which may be padded to nStride bytes, into tight RGB in pOut->rgb. The buffer
// is reused from frame to frame, so an RgbImage pointing into it holds only until the next call.
// With w = 2 and h = 2 it is 12 bytes, whatever the stride.
void ToRgb(RenderOutput *pOut, int w, int h, const uint8_t *pBgr, int nStride) {
    pOut->rgb.resize((size_t)w * (size_t)h * 3);
    uint8_t *pDst = pOut->rgb.data();
    for (int y = 0; y < h; ++y) {
        const uint8_t *pRow = pBgr + (size_t)y * (size_t)nStride;
        for (int x = 0; x < w; ++x, pDst += 3) {
            pDst[0] = pRow[3 * x + 2];
            pDst[1] = pRow[3 * x + 1];
            pDst[2] = pRow[3 * x + 0];
        }
    }
}

// The result is always false, so callers can fail in one expression, as in "return bOk ||
// CannotWrite(...)".
bool CannotWrite(const std::string &sPath, const std::string &sWhy, std::string *pError) {
    *pError = "cannot write " + sPath + ": " + sWhy;
    return false;
}

// The frame directory exists afterwards, made with its parents if need be.
bool MakeFrameDirectory(const std::string &sDir, std::string *pError) {
    // Each slash ends one directory to make: "out/run/" makes "out", then "out/run". The search
    // starts at 1 so that a leading root slash does not give an empty name. A last part with no
    // slash after it is not made and must already exist.
    for (size_t n = sDir.find('/', 1); n != std::string::npos; n = sDir.find('/', n + 1)) {
        // EEXIST is accepted because parents are often there already. It is also what a plain file
        // of that name gives, which is why the finished path is checked below.
        if (mkdir(sDir.substr(0, n).c_str(), 0777) != 0 && errno != EEXIST) {
            return CannotWrite(sDir, std::strerror(errno), pError);
        }
    }
    struct stat st;
    if (stat(sDir.c_str(), &st) != 0) return CannotWrite(sDir, std::strerror(errno), pError);
    if (!S_ISDIR(st.st_mode)) return CannotWrite(sDir, std::strerror(ENOTDIR), pError);
    return true;
}

// The frame file of a tick in the frame directory.
std::string FramePath(const RenderOutput *pOut, unsigned nTick) {
    char szName[32];
    // The name is appended directly, so sPath has to end in a slash. Five digits is a minimum
    // width: tick 42 gives frame-00042.png and tick 123456 gives frame-123456.png. Ten digits
    // still fit the buffer.
    std::snprintf(szName, sizeof szName, "frame-%05u.png", nTick);
    return pOut->sPath + szName;
}

// Every frame has an OutputFile of its own, committed only once the whole PNG is written, so a
// failed write is abandoned without touching the ticks already committed.
bool WriteFrameFile(RenderOutput *pOut, unsigned nTick, const RgbImage &image,
                    std::string *pError) {
    OutputFile file;
    if (!OutputFileOpen(FramePath(pOut, nTick), &file, pError)) return false;
    std::string sWhy;
    if (!WritePng(file.pFile, image, &sWhy)) {
        OutputFileAbandon(&file);
        return CannotWrite(file.sPath, sWhy, pError);
    }
    return OutputFileCommit(&file, pError);
}

// The tick of a frame file name as the run writes it, "frame-%05u.png";
// false for any other name.
bool FrameFileTick(const char *pszName, unsigned long *pnTick) {
    size_t n = std::strlen(pszName);
    // The prefix and suffix take 10 characters, so lengths 15 to 20 leave 5 to 10 digits, ten
    // being the most a 32-bit tick needs.
    if (n < 15 || n > 20 || std::strncmp(pszName, "frame-", 6) != 0 ||
        std::strcmp(pszName + n - 4, ".png") != 0) {
        return false;
    }
    size_t nDigits = n - 10;
    // Padding stops at five digits, so frame-012345.png cannot come from FramePath and is left
    // alone, while frame-00042.png gives 42.
    if (nDigits > 5 && pszName[6] == '0') return false;  // not how %05u pads
    unsigned long nTick = 0;
    for (size_t i = 6; i < 6 + nDigits; ++i) {
        if (pszName[i] < '0' || pszName[i] > '9') return false;
        nTick = nTick * 10 + (unsigned long)(pszName[i] - '0');
    }
    *pnTick = nTick;
    return true;
}

// Removes the frame files an earlier, longer run left beyond the last
// tick; other names, and anything that is not a regular file, stay.
bool RemoveStaleFrames(const RenderOutput *pOut, std::string *pError) {
    DIR *pDir = opendir(pOut->sPath.c_str());
    if (pDir == nullptr) return CannotWrite(pOut->sPath, std::strerror(errno), pError);
    std::vector<std::string> stale;
    // Names are gathered first and removed after closedir, so the directory does not change while
    // it is being read.
    while (dirent *pEntry = readdir(pDir)) {
        unsigned long nTick;
        if (FrameFileTick(pEntry->d_name, &nTick) && nTick > pOut->nLastTick) {
            stale.push_back(pEntry->d_name);
        }
    }
    closedir(pDir);
    for (const std::string &sName : stale) {
        std::string sPath = pOut->sPath + sName;
        struct stat st;
        // lstat does not follow links, so a symbolic link with a frame's name counts as not
        // regular and stays.
        if (lstat(sPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A file that has vanished since the listing is as good as removed, so ENOENT is no
        // failure.
        if (unlink(sPath.c_str()) != 0 && errno != ENOENT) {
            return CannotWrite(pOut->sPath, "cannot remove " + sName + ": " + std::strerror(errno),
                               pError);
        }
    }
    return true;
}

bool IsVideo(const RenderOutput *pOut) { return pOut->kind == OUT_MP4 || pOut->kind == OUT_WEBM; }

// Video takes the renderer's BGR rows as they are.
bool AddVideoFrame(RenderOutput *pOut, unsigned nTick, int w, int h, const uint8_t *pBgr,
                   int nStride, std::string *pError) {
    std::string sWhy;
    // The encoder starts with the first frame because only then are the width and height known. If
    // VideoBegin fails, pVideo stays null, the add is skipped and sWhy carries the reason.
    if (pOut->pVideo == nullptr) {
        VideoSetup setup;
        setup.nWidth = w;
        setup.nHeight = h;
        // A negative quality means none was chosen, and the video default replaces it.
        setup.nQuality = pOut->nQuality >= 0 ? pOut->nQuality : kVideoDefaultQuality;
        setup.nBitrateKbps = pOut->nBitrateKbps;
        setup.nThreads = pOut->nThreads;
        setup.nFrameMs = kFramePeriodMs;
        pOut->pVideo = VideoBegin(pOut->file.pFile, pOut->sPath, pOut->kind, pOut->sCodec, setup,
                                  pOut->nLastTick + 1, &sWhy);
    }
    bool bOk = pOut->pVideo != nullptr && VideoAddFrame(pOut->pVideo, nTick, pBgr, nStride, &sWhy);
    return bOk || CannotWrite(pOut->sPath, sWhy, pError);
}

// As with video, the first frame sets the size and creates the encoder. GIF frames carry a fixed
// delay, whereas WebP frames carry a start time counted from tick 0.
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
    return bOk || CannotWrite(pOut->sPath, sWhy, pError);
}

}  // namespace

// Must come before any other call on pOut. A single-file kind opens its OutputFile here and keeps
// it until OutputFinish or OutputAbandon; OUT_FRAMES only prepares the directory, as each frame
// opens its own file.
bool OutputBegin(const RenderArgs &args, RenderOutput *pOut, std::string *pError) {
    pOut->kind = args.kind;
    pOut->sPath = args.sOut;
    pOut->nLastTick = args.nTicks;
    pOut->nQuality = args.nQuality;
    pOut->nThreads = args.nThreads != 0 ? args.nThreads : DefaultThreadCount();
    pOut->sCodec = args.sCodec;
    pOut->nBitrateKbps = args.nBitrateKbps;
    if (pOut->kind == OUT_FRAMES) return MakeFrameDirectory(pOut->sPath, pError);
    return OutputFileOpen(pOut->sPath, &pOut->file, pError);
}

// Sizes are read from the final paths, so the figure is meaningful after OutputFinish has
// succeeded. A file that cannot be examined adds nothing.
uint64_t OutputBytes(const RenderOutput *pOut) {
    struct stat st;
    if (pOut->kind != OUT_FRAMES) {
        return stat(pOut->sPath.c_str(), &st) == 0 ? (uint64_t)st.st_size : 0;
    }
    uint64_t cb = 0;
    for (unsigned nTick = 0; nTick <= pOut->nLastTick; ++nTick) {
        if (stat(FramePath(pOut, nTick).c_str(), &st) == 0) cb += (uint64_t)st.st_size;
    }
    return cb;
}

unsigned OutputFrameCount(const RenderOutput *pOut) {
    // Ticks run from 0 to nLastTick inclusive, so a last tick of 99 means 100 frames.
    return pOut->kind == OUT_PNG ? 1 : pOut->nLastTick + 1;
}

bool OutputWantsEveryFrame(const RenderOutput *pOut) { return pOut->kind != OUT_PNG; }

bool OutputFrame(RenderOutput *pOut, unsigned nTick, int w, int h, const uint8_t *pBgr, int nStride,
                 std::string *pError) {
    // A still picture needs the last tick alone. This test precedes the null check, so earlier
    // ticks may pass a null pBgr.
    if (pOut->kind == OUT_PNG && nTick != pOut->nLastTick) return true;
    if (pBgr == nullptr)
        return CannotWrite(pOut->sPath, "frame " + std::to_string(nTick) + " is missing", pError);
    if (IsVideo(pOut)) return AddVideoFrame(pOut, nTick, w, h, pBgr, nStride, pError);
    ToRgb(pOut, w, h, pBgr, nStride);
    RgbImage image = {w, h, pOut->rgb.data()};
    switch (pOut->kind) {
    case OUT_PNG: {
        std::string sWhy;
        return WritePng(pOut->file.pFile, image, &sWhy) || CannotWrite(pOut->sPath, sWhy, pError);
    }
    case OUT_FRAMES: return WriteFrameFile(pOut, nTick, image, pError);
    default: return AddAnimationFrame(pOut, nTick, image, pError);
    }
}

// The encoder is ended before the commit, since it was begun on that file's handle. Each kind
// creates only its own encoder, so at most one of the three blocks runs and bOk holds a single
// result. The pointers are cleared so that a later OutputAbandon does not release an encoder
// twice.
bool OutputFinish(RenderOutput *pOut, std::string *pError) {
    if (pOut->kind == OUT_FRAMES) return RemoveStaleFrames(pOut, pError);
    std::string sWhy;
    bool bOk = true;
    if (pOut->pGif != nullptr) {
        bOk = GifEnd(pOut->pGif, &sWhy);
        pOut->pGif = nullptr;
    }
    if (pOut->pWebp != nullptr) {
        // The end time lies one period past the last frame's start, so that frame is shown as long
        // as the others: with nLastTick 2, frames start at 0, 1 and 2 periods and the end is 3.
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
        return CannotWrite(pOut->sPath, sWhy, pError);
    }
    return OutputFileCommit(&pOut->file, pError);
}

void OutputAbandon(RenderOutput *pOut) {
    std::string sIgnored;
    // Ending the GIF releases its encoder; the result does not matter because the file is
    // abandoned below.
    if (pOut->pGif != nullptr) GifEnd(pOut->pGif, &sIgnored);
    if (pOut->pWebp != nullptr) WebpAbandon(pOut->pWebp);
    VideoAbandon(pOut->pVideo);
    pOut->pGif = nullptr;
    pOut->pWebp = nullptr;
    pOut->pVideo = nullptr;
    OutputFileAbandon(&pOut->file);
}
