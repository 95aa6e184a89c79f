// SPDX-License-Identifier: MIT
// WebP animation, looping forever, streamed into the file frame by frame:
// the RIFF container (VP8X, ANIM, then one ANMF chunk per tick) is written
// here, and the sizes in the header are filled in at the end. libwebpmux
// would hold the whole animation in memory until it assembles it.
//
// libwebp encodes each frame: the rectangle that changed, with pixels that
// did not change transparent, so it blends over what the frames before it
// left. What a frame holds depends only on the exact frames, never on how
// an earlier one was encoded, so a batch of frames is encoded at once on
// several threads and written in order: memory holds a batch at most, and
// the bytes do not depend on the number of threads. A batch is bounded by
// its pixels too, so on big pictures it holds one frame. Each frame is
// written as soon as it is encoded; its duration, known only when the next
// frame comes, is filled in then.
#include <webp/encode.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "frame_change.h"
#include "image_write.h"
#include "image_write_hooks.h"

// One frame on its way into the file.
struct WebpJob {
    FrameRect rc = {0, 0, 0, 0};
    int nStartMs = 0;
    int nQuality = -1;             // lossy quality, or -1 for lossless
    std::vector<uint8_t> rgba;     // the rectangle to encode
    std::vector<uint8_t> encoded;  // the rectangle as a WebP file, once encoded
    size_t nChunksAt = 0;          // where the chunks an ANMF chunk carries begin
    bool bEncoded = false;
};

struct WebpWriter {
    FILE *pFile = nullptr;
    int nWidth = 0, nHeight = 0;
    int nQuality = -1;              // lossy quality, or -1 for lossless
    unsigned nBatch = 1;            // frames encoded at once, one per thread
    uint64_t nWritten = 0;          // bytes of the file so far
    uint64_t cbMost = 0;            // bytes the file may reach
    std::vector<uint8_t> previous;  // the canvas after the last frame, RGB
    std::vector<WebpJob> batch;     // frames waiting to be encoded
    uint64_t nLastFrameAt = 0;      // file offset of the last ANMF chunk, or 0
    int nLastStartMs = 0;           // and when that frame starts
};

namespace {

// Lossless effort. Measured on renders of 60 ticks, method 1 at quality 50
// encodes 1.4 to 5 times faster than libwebp's default (method 4, 75) for
// about 2 % more bytes; below that the files grow fast.
const int kLosslessMethod = 1;
const float kLosslessEffort = 50;
// Lossy frames: a middle method, and the settings that keep the most
// PSNR: no spatial noise shaping, and the sharp RGB to YUV conversion
// (which needs the picture in RGB, not converted on import).
const int kLossyMethod = 4;
// The first frame is the still picture that every later frame blends over:
// wherever the water stays still it is what the whole animation shows, so
// it is coded this much above the frames that follow (at most 100). It
// costs a few per cent of the file and lifts the animation's PSNR by 2 to 6
// dB on photos; coding it losslessly instead made the file 0.55 of the
// lossless animation on large pictures.
const int kFirstFrameQualityBoost = 20;
// Most frames in flight: each costs its rectangle and the encoder's memory
// (some 12 MB a thread at 1000 x 900); more than four gained little.
const unsigned kMostBatch = 4;
// Most pixels of the rectangles in flight (a batch always takes one frame):
// an encode needs some 20 bytes a pixel beside the rectangle's 4, so four
// full frames of a 5792 x 5792 picture took 2.3 GB more than one.
const uint64_t kMostBatchPixels = uint64_t(1) << 24;
// The RIFF size field counts 32 bits.
const uint64_t kMostRiffBytes = 0xFFFFFFFFull - 8;

void Put24(uint8_t *p, uint32_t n) {
    p[0] = (uint8_t)n;
    p[1] = (uint8_t)(n >> 8);
    p[2] = (uint8_t)(n >> 16);
}

void Put32(uint8_t *p, uint32_t n) {
    Put24(p, n);
    p[3] = (uint8_t)(n >> 24);
}

uint32_t Get32(const uint8_t *p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

bool Write(WebpWriter *p, const uint8_t *pData, size_t cb, std::string *pError) {
    if (!WriteBytesTo(p->pFile, pData, cb)) {
        *pError = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    p->nWritten += cb;
    return true;
}

// RIFF header (its size filled in by the end), VP8X with the animation and
// alpha flags, and ANIM: white background, loop forever.
bool WriteHeader(WebpWriter *p, std::string *pError) {
    uint8_t ab[12 + 18 + 14] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    uint8_t *pVp8x = ab + 12;
    std::memcpy(pVp8x, "VP8X", 4);
    Put32(pVp8x + 4, 10);
    pVp8x[8] = 0x10 | 0x02;
    Put24(pVp8x + 12, (uint32_t)p->nWidth - 1);
    Put24(pVp8x + 15, (uint32_t)p->nHeight - 1);
    uint8_t *pAnim = pVp8x + 18;
    std::memcpy(pAnim, "ANIM", 4);
    Put32(pAnim + 4, 6);
    Put32(pAnim + 8, 0xFFFFFFFFu);
    return Write(p, ab, sizeof ab, pError);
}

// The changed rectangle with an even origin, as WebP frames need; an
// unchanged frame gets one pixel at the origin.
FrameRect FrameArea(const WebpWriter *p, const uint8_t *pRgb) {
    const uint8_t *pPrevious = p->previous.empty() ? nullptr : p->previous.data();
    FrameRect rc = ChangedRect(pPrevious, pRgb, p->nWidth, p->nHeight, 3);
    if (rc.Empty()) return {0, 0, 1, 1};
    rc.left &= ~1;
    rc.top &= ~1;
    return rc;
}

// The rectangle as RGBA: pixels that did not change are transparent.
void FillRgba(const WebpWriter *p, const uint8_t *pRgb, WebpJob *pJob) {
    const FrameRect &rc = pJob->rc;
    const int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
    pJob->rgba.assign((size_t)cx * (size_t)cy * 4, 0);
    for (int y = 0; y < cy; ++y) {
        size_t iRow = ((size_t)(rc.top + y) * (size_t)p->nWidth + (size_t)rc.left) * 3;
        for (int x = 0; x < cx; ++x) {
            const uint8_t *pNew = pRgb + iRow + 3 * (size_t)x;
            uint8_t *pOut = &pJob->rgba[((size_t)y * (size_t)cx + (size_t)x) * 4];
            std::memcpy(pOut, pNew, 3);
            bool bSame = !p->previous.empty() &&
                         std::memcmp(&p->previous[iRow + 3 * (size_t)x], pNew, 3) == 0;
            pOut[3] = bSame ? 0 : 255;
        }
    }
}

bool SetUpConfig(int nQuality, WebPConfig *pConfig) {
    if (!WebPConfigInit(pConfig)) return false;
    if (nQuality < 0) {
        pConfig->lossless = 1;
        pConfig->method = kLosslessMethod;
        pConfig->quality = kLosslessEffort;
    } else {
        pConfig->quality = (float)nQuality;
        pConfig->method = kLossyMethod;
        pConfig->sns_strength = 0;
        pConfig->use_sharp_yuv = 1;
        pConfig->alpha_quality = 100;  // the alpha only says "changed": keep it exact
    }
    return WebPValidateConfig(pConfig) != 0;
}

// The encoded image's chunks without its RIFF header and VP8X: what an
// ANMF chunk carries (ALPH and VP8, or VP8L), padding included.
bool FindFrameChunks(WebpJob *pJob) {
    const uint8_t *pData = pJob->encoded.data();
    size_t cb = pJob->encoded.size();
    if (cb < 20 || std::memcmp(pData, "RIFF", 4) != 0 || std::memcmp(pData + 8, "WEBP", 4) != 0)
        return false;
    size_t i = 12;
    if (std::memcmp(pData + i, "VP8X", 4) == 0) i += 8 + ((Get32(pData + i + 4) + 1) & ~1u);
    if (i >= cb) return false;
    pJob->nChunksAt = i;
    return true;
}

// libwebp's writer: the encoded bytes into the job's own buffer.
int AppendEncoded(const uint8_t *pData, size_t cb, const WebPPicture *pPicture) {
    std::vector<uint8_t> *pOut = static_cast<std::vector<uint8_t> *>(pPicture->custom_ptr);
    pOut->insert(pOut->end(), pData, pData + cb);
    return 1;
}

// The quality of a frame: lossless stays lossless; the first frame gets
// the boost.
int FrameQuality(const WebpWriter *p) {
    if (p->nQuality < 0 || !p->previous.empty()) return p->nQuality;
    return std::min(100, p->nQuality + kFirstFrameQualityBoost);
}

// Encodes one job; safe to run beside other jobs on other threads.
void Encode(WebpJob *pJob) {
    const int nQuality = pJob->nQuality;
    WebPConfig config;
    WebPPicture picture;
    bool bOk = SetUpConfig(nQuality, &config) && WebPPictureInit(&picture);
    if (bOk) {
        picture.use_argb = 1;
        picture.width = pJob->rc.right - pJob->rc.left;
        picture.height = pJob->rc.bottom - pJob->rc.top;
        picture.writer = AppendEncoded;
        picture.custom_ptr = &pJob->encoded;
        bOk = WebPPictureImportRGBA(&picture, pJob->rgba.data(), picture.width * 4);
        std::vector<uint8_t>().swap(pJob->rgba);  // the picture holds its own copy now
        bOk = bOk && WebPEncode(&config, &picture) && FindFrameChunks(pJob);
        WebPPictureFree(&picture);
    }
    std::vector<uint8_t>().swap(pJob->rgba);
    pJob->bEncoded = bOk;
}

// The last frame written lasts until nEndMs: its duration goes into its
// ANMF header, and writing goes on at the end.
bool EndLastFrame(WebpWriter *p, int nEndMs, std::string *pError) {
    if (p->nLastFrameAt == 0) return true;
    uint8_t ab[3];
    Put24(ab, (uint32_t)(nEndMs - p->nLastStartMs));
    if (std::fflush(p->pFile) != 0 ||
        fseeko(p->pFile, (off_t)(p->nLastFrameAt + 20), SEEK_SET) != 0 ||
        !WriteBytesTo(p->pFile, ab, 3) || fseeko(p->pFile, 0, SEEK_END) != 0) {
        *pError = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

// Writes an encoded frame as an ANMF chunk, its duration still open, and
// drops its encoded bytes.
bool WriteFrame(WebpWriter *p, WebpJob *pJob, std::string *pError) {
    const FrameRect &rc = pJob->rc;
    const uint8_t *pChunks = pJob->encoded.data() + pJob->nChunksAt;
    size_t cbChunks = pJob->encoded.size() - pJob->nChunksAt;
    uint8_t ab[24];
    std::memcpy(ab, "ANMF", 4);
    Put32(ab + 4, (uint32_t)(16 + cbChunks));
    Put24(ab + 8, (uint32_t)rc.left / 2);
    Put24(ab + 11, (uint32_t)rc.top / 2);
    Put24(ab + 14, (uint32_t)(rc.right - rc.left - 1));
    Put24(ab + 17, (uint32_t)(rc.bottom - rc.top - 1));
    Put24(ab + 20, 0);
    ab[23] = 0;  // blend over the canvas, do not dispose
    if (p->nWritten + sizeof ab + cbChunks > p->cbMost) {
        *pError = "the WebP animation would exceed 4 GiB, the format's limit";
        return false;
    }
    uint64_t nAt = p->nWritten;
    if (!Write(p, ab, sizeof ab, pError) || !Write(p, pChunks, cbChunks, pError)) return false;
    p->nLastFrameAt = nAt;
    p->nLastStartMs = pJob->nStartMs;
    std::vector<uint8_t>().swap(pJob->encoded);
    return true;
}

// Encodes the batch, its frames side by side, and writes them in order.
bool FlushBatch(WebpWriter *p, std::string *pError) {
    std::vector<std::thread> threads;
    for (size_t i = 1; i < p->batch.size(); ++i) {
        threads.emplace_back(Encode, &p->batch[i]);
    }
    if (!p->batch.empty()) Encode(&p->batch[0]);
    for (std::thread &thread : threads) thread.join();
    for (WebpJob &job : p->batch) {
        if (!job.bEncoded) {
            *pError = "WebP encoding failed";
            return false;
        }
        if (!EndLastFrame(p, job.nStartMs, pError) || !WriteFrame(p, &job, pError)) return false;
    }
    p->batch.clear();
    return true;
}

// The RIFF size, now that every chunk is written.
bool FinishHeader(WebpWriter *p, std::string *pError) {
    uint8_t ab[4];
    Put32(ab, (uint32_t)(p->nWritten - 8));
    if (std::fflush(p->pFile) != 0 || std::fseek(p->pFile, 4, SEEK_SET) != 0 ||
        !WriteBytesTo(p->pFile, ab, 4) || std::fseek(p->pFile, 0, SEEK_END) != 0) {
        *pError = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

uint64_t Pixels(const FrameRect &rc) {
    return (uint64_t)(rc.right - rc.left) * (uint64_t)(rc.bottom - rc.top);
}

}  // namespace

WebpWriter *WebpBegin(FILE *pFile, int w, int h, int nQuality, unsigned nThreads,
                      std::string *pError) {
    WebpWriter *p = new WebpWriter;
    p->pFile = pFile;
    p->nWidth = w;
    p->nHeight = h;
    p->nQuality = nQuality;
    p->cbMost = kMostRiffBytes + 8;
    p->nBatch = nThreads < 1 ? 1 : nThreads > kMostBatch ? kMostBatch : nThreads;
    if (w > WEBP_MAX_DIMENSION || h > WEBP_MAX_DIMENSION) {
        *pError =
            "WebP pictures are at most " + std::to_string(WEBP_MAX_DIMENSION) + " pixels a side";
    } else if (WriteHeader(p, pError)) {
        return p;
    }
    WebpAbandon(p);
    return nullptr;
}

bool WebpAddFrame(WebpWriter *p, const RgbImage &image, int nStartMs, std::string *pError) {
    FrameRect rc = FrameArea(p, image.pRgb);
    uint64_t nPixels = Pixels(rc);
    for (const WebpJob &job : p->batch) nPixels += Pixels(job.rc);
    if (!p->batch.empty() && nPixels > kMostBatchPixels && !FlushBatch(p, pError)) return false;
    p->batch.emplace_back();
    WebpJob *pJob = &p->batch.back();
    pJob->rc = rc;
    pJob->nStartMs = nStartMs;
    pJob->nQuality = FrameQuality(p);
    FillRgba(p, image.pRgb, pJob);
    p->previous.assign(image.pRgb, image.pRgb + (size_t)p->nWidth * (size_t)p->nHeight * 3);
    return p->batch.size() < p->nBatch || FlushBatch(p, pError);
}

bool WebpEnd(WebpWriter *p, int nEndMs, std::string *pError) {
    bool bOk = FlushBatch(p, pError) && EndLastFrame(p, nEndMs, pError) && FinishHeader(p, pError);
    WebpAbandon(p);
    return bOk;
}

void WebpAbandon(WebpWriter *p) { delete p; }

void WebpLimitBytes(WebpWriter *p, uint64_t cbMost) { p->cbMost = cbMost; }
