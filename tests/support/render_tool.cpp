// SPDX-License-Identifier: MIT
// Test helpers around the built pelluna-render.
#include "render_tool.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gif_lib.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <webp/demux.h>

// Gives render tests what they need around the built program: scratch directories, generated
// pictures, decoders for its output, image measures and ways to launch it. Pictures travel as
// packed RGB in TestImage, so what one helper writes or decodes can go straight to Psnr or
// MeanDifference. RunTool waits for the child and returns its output through a scratch directory,
// while StartTool hands back a running process. Failures come back as empty results, extreme
// scores, -1 or an error string, not as exceptions thrown by these helpers, so callers must check
// for them. Both launchers pass environ on, so the child sees the test's own environment.
extern char **environ;

std::string MakeScratchDir(void) {
    const char *pszBase = std::getenv("TMPDIR");
    // An unset TMPDIR and an empty one both fall back to /tmp.
    std::string sTemplate =
        std::string(pszBase && *pszBase ? pszBase : "/tmp") + "/pelluna-render-test-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so the same string then holds the real
    // path.
    if (mkdtemp(&sTemplate[0]) == nullptr) return "";
    return sTemplate;
}

void RemoveTree(const std::string &sPath) {
    struct stat st;
    // lstat does not follow symbolic links, so a link to a directory is unlinked below and the
    // tree it points at stays untouched. A path that does not exist is quietly accepted.
    if (lstat(sPath.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        // Children go first because rmdir only removes an empty directory. The recursion ends
        // because ListDir leaves out "." and "..".
        for (const std::string &sName : ListDir(sPath)) RemoveTree(sPath + "/" + sName);
        rmdir(sPath.c_str());
    } else {
        unlink(sPath.c_str());
    }
}

std::vector<std::string> ListDir(const std::string &sDir) {
    std::vector<std::string> names;
    DIR *pDir = opendir(sDir.c_str());
    if (pDir == nullptr) return names;
    while (dirent *pEntry = readdir(pDir)) {
        std::string sName = pEntry->d_name;
        if (sName != "." && sName != "..") names.push_back(sName);
    }
    closedir(pDir);
    // readdir gives no particular order, so sorting makes the result repeatable for comparisons.
    std::sort(names.begin(), names.end());
    return names;
}

bool FileExists(const std::string &sPath) {
    struct stat st;
    // stat follows links, so a dangling link counts as missing, and a directory counts as
    // existing.
    return stat(sPath.c_str(), &st) == 0;
}

// A file that cannot be opened yields an empty string, the same as an empty file; use FileExists
// to tell them apart.
std::string ReadFileBytes(const std::string &sPath) {
    std::ifstream in(sPath, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFileBytes(const std::string &sPath, const std::string &sBytes) {
    std::ofstream out(sPath, std::ios::binary);
    out << sBytes;
}

TestImage MakeTexture(int w, int h, uint32_t nSeed) {
    TestImage image;
    image.nWidth = w;
    image.nHeight = h;
    image.rgb.resize((size_t)w * (size_t)h * 3);
    uint32_t n = nSeed;
    // A linear congruential generator, wrapping modulo 2^32 through unsigned arithmetic. The top
    // byte is taken because the low bits of such a generator repeat after short periods. With seed
    // 0 the first n is 1013904223, which gives the byte 60. The same size and seed give the same
    // picture on any platform.
    for (uint8_t &b : image.rgb) {
        n = n * 1664525u + 1013904223u;
        b = (uint8_t)(n >> 24);
    }
    return image;
}

void WritePpm(const std::string &sPath, const TestImage &image) {
    std::string s =
        "P6\n" + std::to_string(image.nWidth) + " " + std::to_string(image.nHeight) + "\n255\n";
    s.append(image.rgb.begin(), image.rgb.end());
    WriteFileBytes(sPath, s);
}

void WritePng(const std::string &sPath, const TestImage &image) {
    stbi_write_png(sPath.c_str(), image.nWidth, image.nHeight, 3, image.rgb.data(),
                   image.nWidth * 3);
}

void WritePngWithAlpha(const std::string &sPath, const TestImage &image) {
    size_t nPixels = (size_t)image.nWidth * (size_t)image.nHeight;
    std::vector<uint8_t> rgba(nPixels * 4);
    for (size_t i = 0; i < nPixels; ++i) {
        for (int k = 0; k < 3; ++k) rgba[4 * i + k] = image.rgb[3 * i + k];
        // The multiplication wraps modulo 256, so pixel 7 gets 259 - 256 = 3. As 37 is odd, 256
        // consecutive pixels take on all 256 alpha values, from fully transparent to opaque.
        rgba[4 * i + 3] = (uint8_t)(i * 37);  // any alpha; it must be ignored
    }
    stbi_write_png(sPath.c_str(), image.nWidth, image.nHeight, 4, rgba.data(), image.nWidth * 4);
}

void WriteBmp(const std::string &sPath, const TestImage &image) {
    stbi_write_bmp(sPath.c_str(), image.nWidth, image.nHeight, 3, image.rgb.data());
}

TestImage ReadPng(const std::string &sPath) {
    TestImage image;
    int nChannels = 0;
    // The last argument forces three channels, so alpha is dropped and grey is expanded; nChannels
    // merely receives the file's own count. The copy below relies on exactly three bytes per
    // pixel.
    unsigned char *p = stbi_load(sPath.c_str(), &image.nWidth, &image.nHeight, &nChannels, 3);
    if (p == nullptr) return TestImage();
    image.rgb.assign(p, p + (size_t)image.nWidth * (size_t)image.nHeight * 3);
    stbi_image_free(p);
    return image;
}

// The decoder reads from sBytes through data without owning it, so the string has to stay alive
// and unchanged until the decoder is deleted.
std::vector<TestImage> ReadWebpFrames(const std::string &sPath) {
    std::string sBytes = ReadFileBytes(sPath);
    WebPData data = {(const uint8_t *)sBytes.data(), sBytes.size()};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder *pDecoder = WebPAnimDecoderNew(&data, &options);
    std::vector<TestImage> frames;
    WebPAnimInfo info;
    if (pDecoder == nullptr || !WebPAnimDecoderGetInfo(pDecoder, &info)) {
        WebPAnimDecoderDelete(pDecoder);
        return frames;
    }
    uint8_t *pRgba = nullptr;
    int nTimestamp = 0;
    while (WebPAnimDecoderHasMoreFrames(pDecoder)) {
        // GetNext lends a canvas-sized RGBA buffer that the decoder owns and reuses, so the pixels
        // are copied out before the next call. A failure midway drops the frames gathered so far,
        // which keeps the result all or nothing.
        if (!WebPAnimDecoderGetNext(pDecoder, &pRgba, &nTimestamp)) {
            frames.clear();
            break;
        }
        TestImage image;
        image.nWidth = (int)info.canvas_width;
        image.nHeight = (int)info.canvas_height;
        size_t nPixels = (size_t)image.nWidth * (size_t)image.nHeight;
        image.rgb.resize(nPixels * 3);
        for (size_t i = 0; i < nPixels; ++i) {
            for (int k = 0; k < 3; ++k) image.rgb[3 * i + k] = pRgba[4 * i + k];
        }
        frames.push_back(image);
    }
    WebPAnimDecoderDelete(pDecoder);
    return frames;
}

TestImage ReadLastWebpFrame(const std::string &sPath) {
    std::vector<TestImage> frames = ReadWebpFrames(sPath);
    return frames.empty() ? TestImage() : frames.back();
}

namespace {

// Why frame n of a slurped GIF cannot be shown, or "": its rectangle must lie
// on the screen, it must have a palette and every index must be in it.
std::string GifFrameFault(const GifFileType *pGif, int n) {
    // The checks run in an order that later ones rely on: a sound rectangle before its area is
    // walked, and a palette before indices are held against its size. On a 64 wide screen, a frame
    // 8 wide at Left 56 passes, while one at Left 60 reaches 68 and is refused.
    const SavedImage &frame = pGif->SavedImages[n];
    const GifImageDesc &desc = frame.ImageDesc;
    std::string sFrame = "frame " + std::to_string(n) + ": ";
    if (desc.Left < 0 || desc.Top < 0 || desc.Width < 1 || desc.Height < 1 ||
        desc.Left + desc.Width > pGif->SWidth || desc.Top + desc.Height > pGif->SHeight) {
        return sFrame + "rectangle " + std::to_string(desc.Width) + " x " +
               std::to_string(desc.Height) + " at " + std::to_string(desc.Left) + "," +
               std::to_string(desc.Top) + " is not on the " + std::to_string(pGif->SWidth) + " x " +
               std::to_string(pGif->SHeight) + " screen";
    }
    // A frame's own palette takes precedence over the screen's; ComposeGifFrame must choose the
    // same way, or the indices would be checked against the wrong table.
    const ColorMapObject *pMap = desc.ColorMap ? desc.ColorMap : pGif->SColorMap;
    if (pMap == nullptr) return sFrame + "no palette";
    for (int i = 0; i < desc.Width * desc.Height; ++i) {
        if (frame.RasterBits[i] >= pMap->ColorCount) {
            return sFrame + "index " + std::to_string(frame.RasterBits[i]) + " past the " +
                   std::to_string(pMap->ColorCount) + " colours";
        }
    }
    return "";
}

// Paints one GIF frame onto the canvas and its indices, transparent pixels
// skipped.
void ComposeGifFrame(GifFileType *pGif, int nFrame, TestImage *pCanvas,
                     std::vector<uint8_t> *pIndices) {
    // Indexes the canvas and palette without bounds checks, so GifFrameFault must have returned ""
    // for this frame first.
    const SavedImage &frame = pGif->SavedImages[nFrame];
    const ColorMapObject *pMap =
        frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : pGif->SColorMap;
    GraphicsControlBlock gcb = {};
    // This value matches no palette index, so a frame without a graphics control extension, for
    // which the call below leaves gcb as it is, has all its pixels painted.
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(pGif, nFrame, &gcb);
    const GifImageDesc &desc = frame.ImageDesc;
    for (int y = 0; y < desc.Height; ++y) {
        for (int x = 0; x < desc.Width; ++x) {
            int nIndex = frame.RasterBits[y * desc.Width + x];
            // Skipping leaves both the colour and the index from earlier frames in place.
            if (nIndex == gcb.TransparentColor) continue;
            // Frame coordinates are shifted to canvas coordinates. On a canvas 10 wide, x = 3, y =
            // 0 of a frame at Left 2, Top 1 is pixel 1 * 10 + 5 = 15, bytes 45 to 47.
            size_t iPixel = (size_t)(desc.Top + y) * pCanvas->nWidth + (size_t)(desc.Left + x);
            pCanvas->rgb[3 * iPixel + 0] = pMap->Colors[nIndex].Red;
            pCanvas->rgb[3 * iPixel + 1] = pMap->Colors[nIndex].Green;
            pCanvas->rgb[3 * iPixel + 2] = pMap->Colors[nIndex].Blue;
            (*pIndices)[iPixel] = (uint8_t)nIndex;
        }
    }
}

std::string GifError(const char *pszWhat, int nError) {
    // giflib returns null for a code it does not know, and a std::string cannot be built from
    // null.
    const char *pszWhy = GifErrorString(nError);
    return std::string(pszWhat) + ": " + (pszWhy ? pszWhy : "unknown error");
}

// Every frame of a slurped GIF, or the first fault.
void ComposeGifFrames(GifFileType *pGif, GifFrames *pResult) {
    if (pGif->ImageCount < 1) return void(pResult->sError = "no frames");
    TestImage canvas;
    canvas.nWidth = pGif->SWidth;
    canvas.nHeight = pGif->SHeight;
    // Pixels that no frame has painted yet show as black with index 0.
    canvas.rgb.assign((size_t)canvas.nWidth * canvas.nHeight * 3, 0);
    std::vector<uint8_t> indices((size_t)canvas.nWidth * canvas.nHeight, 0);
    for (int n = 0; n < pGif->ImageCount; ++n) {
        // Frames before the faulty one are already in pResult at this point; ReadGifFrames clears
        // them once it sees sError.
        pResult->sError = GifFrameFault(pGif, n);
        if (!pResult->sError.empty()) return;
        pResult->bLocalPalettes |= pGif->SavedImages[n].ImageDesc.ColorMap != nullptr;
        ComposeGifFrame(pGif, n, &canvas, &indices);
        // Stores a copy of the whole canvas so far, not just this frame's rectangle, as the next
        // frame paints over the same canvas.
        pResult->frames.push_back(canvas);
        pResult->indices.push_back(indices);
    }
}

}  // namespace

GifFrames ReadGifFrames(const std::string &sPath) {
    GifFrames result;
    int nError = 0;
    GifFileType *pGif = DGifOpenFileName(sPath.c_str(), &nError);
    if (pGif == nullptr) {
        result.sError = GifError("cannot open it", nError);
        return result;
    }
    if (DGifSlurp(pGif) != GIF_OK) {
        // pGif->Error has to be read here, because DGifCloseFile frees pGif.
        result.sError = GifError("cannot decode it", pGif->Error);
    } else {
        ComposeGifFrames(pGif, &result);
    }
    // The file is closed on the failing paths too, but a close error is reported only when there
    // is no earlier one to hide.
    if (DGifCloseFile(pGif, &nError) != GIF_OK && result.sError.empty()) {
        result.sError = GifError("cannot close it", nError);
    }
    if (!result.sError.empty()) {
        result.frames.clear();
        result.indices.clear();
    }
    return result;
}

double Psnr(const TestImage &a, const TestImage &b) {
    // Images that cannot be compared score 0, so a test asking for a minimum PSNR fails.
    if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 0;
    double dError = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) {
        double d = (double)a.rgb[i] - (double)b.rgb[i];
        dError += d * d;
    }
    // Equal images would divide by zero below. For scale, images differing by 1 in every byte
    // score 10 * log10(65025), about 48.1 dB.
    if (dError == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 * (double)a.rgb.size() / dError);
}

double MeanDifference(const TestImage &a, const TestImage &b) {
    // The huge value makes a test with an upper bound fail on mismatched or empty images.
    if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 1e9;
    double d = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) d += std::abs((int)a.rgb[i] - (int)b.rgb[i]);
    return d / (double)a.rgb.size();
}

TestImage StillWaterFrame(const TestImage &picture) {
    TestImage frame = picture;
    int w = picture.nWidth;
    // Reads from picture and not from frame, so pixels already averaged do not feed into their
    // neighbours.
    auto at = [&](int x, int y, int k) { return (int)picture.rgb[((size_t)y * w + x) * 3 + k]; };
    for (int y = 1; y + 1 < picture.nHeight; ++y) {
        for (int x = 1; x + 1 < w; ++x) {
            for (int k = 0; k < 3; ++k) {
                // The weights add up to 4 + 4 * 3 = 16, hence the shift by 4, which rounds down. A
                // centre of 100 with neighbours 110, 110, 100 and 100 gives 400 + 1260 = 1660, and
                // 1660 >> 4 = 103. A flat area keeps its value, and the largest sum, 4080, gives
                // 255, so the byte cannot overflow.
                int n = 4 * at(x, y, k) +
                        3 * (at(x - 1, y, k) + at(x + 1, y, k) + at(x, y - 1, k) + at(x, y + 1, k));
                frame.rgb[((size_t)y * w + x) * 3 + k] = (uint8_t)(n >> 4);
            }
        }
    }
    return frame;
}

namespace {

// argv for posix_spawn: the program, then args; points into *pExe and *pArgs,
// which must outlive it.
std::vector<char *> ToolArgv(std::string *pExe, std::vector<std::string> *pArgs) {
    std::vector<char *> argv;
    argv.push_back(&(*pExe)[0]);
    for (std::string &s : *pArgs) argv.push_back(&s[0]);
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

ToolRun RunTool(const std::vector<std::string> &args) {
    ToolRun run;
    std::string sDir = MakeScratchDir();
    std::string sOutFile = sDir + "/stdout", sErrFile = sDir + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With files in place of pipes, the child cannot stall on a full pipe while this process sits
    // in wait4.
    posix_spawn_file_actions_addopen(&actions, 1, sOutFile.c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, sErrFile.c_str(), O_WRONLY | O_CREAT, 0644);
    std::string sExe = PELLUNA_RENDER_EXE;
    // argv needs writable char pointers and args is const, so it points into this copy.
    std::vector<std::string> copies = args;
    std::vector<char *> argv = ToolArgv(&sExe, &copies);
    pid_t pid;
    if (posix_spawn(&pid, sExe.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int nStatus = 0;
        rusage usage = {};
        // wait4 reports the resource use of this one child, where getrusage would merge all
        // children waited for. A child ended by a signal fails WIFEXITED and leaves nExitCode at
        // -1, though its peak memory is still recorded.
        if (wait4(pid, &nStatus, 0, &usage) == pid && WIFEXITED(nStatus)) {
            run.nExitCode = WEXITSTATUS(nStatus);
        }
        run.nMaxRssKb = usage.ru_maxrss;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Both files must be read before RemoveTree deletes them with the directory.
    run.sOut = ReadFileBytes(sOutFile);
    run.sErr = ReadFileBytes(sErrFile);
    RemoveTree(sDir);
    return run;
}

pid_t StartTool(const std::vector<std::string> &args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all;
    sigfillset(&all);
    // Ignored signals stay ignored across exec, so without this a child could inherit a signal the
    // test process ignores and not react when the test sends it.
    posix_spawnattr_setsigdefault(&attr, &all);
    sigset_t none;
    sigemptyset(&none);
    // The blocked mask is inherited as well; an empty one lets signals be delivered.
    posix_spawnattr_setsigmask(&attr, &none);
    // The signal sets stored in attr take effect only with these flags.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::string sExe = PELLUNA_RENDER_EXE;
    std::vector<std::string> copies = args;
    std::vector<char *> argv = ToolArgv(&sExe, &copies);
    pid_t pid = -1;
    // The content of pid is not specified after a failed spawn, so it is put back to -1.
    if (posix_spawn(&pid, sExe.c_str(), &actions, &attr, argv.data(), environ) != 0) pid = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The shell exits with a nonzero status when the command is not found, so a missing identify gives
// false here.
bool HaveIdentify(void) { return std::system("identify -version >/dev/null 2>&1") == 0; }

std::vector<std::string> ShellLines(const std::string &sCommand) {
    std::vector<std::string> lines;
    FILE *pPipe = popen(sCommand.c_str(), "r");
    if (pPipe == nullptr) return lines;
    char szLine[256];
    while (std::fgets(szLine, sizeof szLine, pPipe)) {
        std::string s = szLine;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        lines.push_back(s);
    }
    // The command's status is known only once it has ended, so the lines are collected first and
    // dropped if it failed. An empty result can also mean a command that succeeded without
    // printing.
    if (pclose(pPipe) != 0) lines.clear();
    return lines;
}

std::vector<std::string> IdentifyFrames(const std::string &sPath, const char *pszFormat) {
    // identify itself expands the \n, which puts each frame on its own line. The single quotes
    // keep the shell from touching the format and path, so neither may contain a single quote.
    return ShellLines(std::string("identify -format '") + pszFormat + "\\n' '" + sPath + "'");
}

unsigned IdentifyLoopForeverFrames(const std::string &sPath) {
    unsigned n = 0;
    // The verbose report has a section per frame, so matching lines are counted as frames; a
    // failed identify gives 0.
    for (const std::string &s : ShellLines("identify -verbose '" + sPath + "'")) {
        if (s.find("Iterations: 0") != std::string::npos) ++n;
    }
    return n;
}
