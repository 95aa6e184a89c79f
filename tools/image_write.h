// Writers of rendered frames: one PNG, or a GIF or WebP animation built
// frame by frame. Every writer is deterministic: the same frames give the
// same bytes.
#ifndef PELLUNA_TOOLS_IMAGE_WRITE_H
#define PELLUNA_TOOLS_IMAGE_WRITE_H

#include <cstdint>
#include <cstdio>
#include <string>

// A frame borrowed from the caller: packed RGB rows, top-down.
struct RgbImage {
    int nWidth;
    int nHeight;
    const uint8_t *pRgb;  // nWidth * 3 bytes per row
};

// Writes image as a PNG to pFile. False with the reason on failure.
bool WritePng(FILE *pFile, const RgbImage &image, std::string *pError);

// A GIF animation being written to a file, with one palette for the run
// built from the colours of its first frame.
struct GifWriter;

// Starts a looping w x h GIF on pFile (which stays the caller's).
GifWriter *GifBegin(FILE *pFile, int w, int h, std::string *pError);
// Appends a frame shown for nDelayCs centiseconds.
bool GifAddFrame(GifWriter *pGif, const RgbImage &image, int nDelayCs, std::string *pError);
// Writes the trailer and frees the writer (also after a failure).
bool GifEnd(GifWriter *pGif, std::string *pError);

// A lossless WebP animation being assembled in memory.
struct WebpWriter;

// Starts a looping w x h animation.
WebpWriter *WebpBegin(int w, int h, std::string *pError);
// Appends a frame that starts at nStartMs (and ends where the next starts).
bool WebpAddFrame(WebpWriter *pWebp, const RgbImage &image, int nStartMs, std::string *pError);
// Ends the last frame at nEndMs, writes the file to pFile and frees the writer.
bool WebpEnd(WebpWriter *pWebp, int nEndMs, FILE *pFile, std::string *pError);
// Frees the writer without writing.
void WebpAbandon(WebpWriter *pWebp);

#endif  // PELLUNA_TOOLS_IMAGE_WRITE_H
