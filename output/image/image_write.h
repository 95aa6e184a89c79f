// SPDX-License-Identifier: MIT
// Writers of rendered frames: one PNG, or a GIF or WebP animation built
// frame by frame. Every writer is deterministic: the same frames give the
// same bytes.
#ifndef PELLUNA_OUTPUT_IMAGE_WRITE_H
#define PELLUNA_OUTPUT_IMAGE_WRITE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Writes cb bytes; false if any failed. glibc's fwrite counts the bytes of
// an unbuffered stream whose write failed as written, so the stream's error
// flag is asked too.
inline bool WriteBytesTo(FILE *pFile, const void *pData, size_t cb) {
    return std::fwrite(pData, 1, cb, pFile) == cb && !std::ferror(pFile);
}

// A frame borrowed from the caller: packed RGB rows, top-down.
struct RgbImage {
    int nWidth;
    int nHeight;
    const uint8_t *pRgb;  // nWidth * 3 bytes per row
};

// Packs w x h pixels of 24-bit BGR rows, nStride bytes apart, as RGB.
inline void RgbFromBgr(int w, int h, const uint8_t *pBgr, int nStride, std::vector<uint8_t> *pRgb) {
    pRgb->resize((size_t)w * (size_t)h * 3);
    uint8_t *pDst = pRgb->data();
    for (int y = 0; y < h; ++y) {
        const uint8_t *pRow = pBgr + (size_t)y * (size_t)nStride;
        for (int x = 0; x < w; ++x, pDst += 3) {
            pDst[0] = pRow[3 * x + 2];
            pDst[1] = pRow[3 * x + 1];
            pDst[2] = pRow[3 * x + 0];
        }
    }
}

// How PNG compresses: zlib's level (0..9) and strategy (Z_*), and the row
// filters libpng chooses from (PNG_FILTER_* bits of png.h).
struct PngSettings {
    int nLevel;
    int nStrategy;
    int nFilters;
};
// A still PNG, written once, is made small; a frame folder's files, many,
// are made fast (the measurements are in docs/rendering.md).
extern const PngSettings kPngStill;
extern const PngSettings kPngFrame;

// Writes image as a PNG to pFile. False with the reason on failure.
bool WritePng(FILE *pFile, const RgbImage &image, std::string *pError);
bool WritePngWith(FILE *pFile, const RgbImage &image, const PngSettings &settings,
                  std::string *pError);

// A GIF animation being written to a file, with one palette for the run
// built from the colours of its first frame.
struct GifWriter;

// Starts a looping w x h GIF on pFile (which stays the caller's).
GifWriter *GifBegin(FILE *pFile, int w, int h, std::string *pError);
// Appends a frame shown for nDelayCs centiseconds.
bool GifAddFrame(GifWriter *pGif, const RgbImage &image, int nDelayCs, std::string *pError);
// Writes the trailer and frees the writer (also after a failure).
bool GifEnd(GifWriter *pGif, std::string *pError);

// A WebP animation streamed into a file as its frames come.
struct WebpWriter;

// Starts a looping w x h animation on pFile (which stays the caller's and
// must be a regular file: the header is completed at the end). Frames are
// lossless, or lossy at nQuality 0..100, and encoded up to nThreads (at
// most 4) at a time; the bytes are the same for any count.
WebpWriter *WebpBegin(FILE *pFile, int w, int h, int nQuality, unsigned nThreads,
                      std::string *pError);
// Appends a frame that starts at nStartMs (and ends where the next starts).
bool WebpAddFrame(WebpWriter *pWebp, const RgbImage &image, int nStartMs, std::string *pError);
// Ends the last frame at nEndMs, completes the file and frees the writer.
bool WebpEnd(WebpWriter *pWebp, int nEndMs, std::string *pError);
// Frees the writer; what it wrote stays unfinished.
void WebpAbandon(WebpWriter *pWebp);

#endif  // PELLUNA_OUTPUT_IMAGE_WRITE_H
