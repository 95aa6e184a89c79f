// SPDX-License-Identifier: MIT
// PNG through libpng: 8-bit RGB, no interlace, no time or text chunks, so
// the same frame always gives the same bytes. A still has zlib level 6 with
// libpng's adaptive filters (level 9 saves half a percent more at twice the
// time); frame files have the settings docs/rendering.md measures.
//
// libpng reports errors by longjmp, so the function that calls it holds
// nothing with a destructor.
#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "image_write.h"

const PngSettings kPngStill = {6, Z_FILTERED, PNG_ALL_FILTERS};
const PngSettings kPngFrame = {1, Z_RLE, PNG_FILTER_UP};

namespace {

// Where the encoded bytes go, and what went wrong first.
struct PngSink {
    FILE *pFile;
    int nError;  // errno of the first failed write, 0 while all went well
    char szWhy[160];
};

void OnError(png_structp png, png_const_charp pszMessage) {
    PngSink *pSink = static_cast<PngSink *>(png_get_error_ptr(png));
    std::snprintf(pSink->szWhy, sizeof pSink->szWhy, "PNG encoding failed: %s", pszMessage);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void WriteBytes(png_structp png, png_bytep pData, size_t cb) {
    PngSink *pSink = static_cast<PngSink *>(png_get_io_ptr(png));
    if (!WriteBytesTo(pSink->pFile, pData, cb)) {
        pSink->nError = errno != 0 ? errno : EIO;
        png_error(png, std::strerror(pSink->nError));
    }
}

void Flush(png_structp) {}

bool Encode(png_structp png, png_infop info, const RgbImage &image, const PngSettings &settings) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, (png_uint_32)image.nWidth, (png_uint_32)image.nHeight, 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, settings.nLevel);
    png_set_compression_strategy(png, settings.nStrategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, settings.nFilters);
    png_write_info(png, info);
    for (int y = 0; y < image.nHeight; ++y) {
        png_write_row(png, image.pRgb + (size_t)y * (size_t)image.nWidth * 3);
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

bool WritePng(FILE *pFile, const RgbImage &image, std::string *pError) {
    return WritePngWith(pFile, image, kPngStill, pError);
}

bool WritePngWith(FILE *pFile, const RgbImage &image, const PngSettings &settings,
                  std::string *pError) {
    PngSink sink = {pFile, 0, "PNG encoding failed: out of memory"};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool bOk = info != nullptr;
    if (bOk) {
        png_set_write_fn(png, &sink, WriteBytes, Flush);
        bOk = Encode(png, info, image, settings);
    }
    png_destroy_write_struct(&png, &info);
    if (!bOk) *pError = sink.nError != 0 ? std::strerror(sink.nError) : sink.szWhy;
    return bOk;
}
