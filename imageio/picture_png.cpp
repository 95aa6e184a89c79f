// SPDX-License-Identifier: MIT
// PNG through libpng: every bit depth, palette, grey, interlaced. Alpha is
// dropped (the colour channels are taken as they are), 16-bit samples are
// scaled to 8 bits with rounding, and no gamma is applied. The file is read
// to its IEND, and any damage up to there is an error: a bad CRC in any
// chunk, every warning libpng gives. Bytes after IEND are not read, as
// browsers and libpng's own readers leave them. Ancillary chunks other than
// tRNS are skipped unread (their CRCs still checked), so a colour profile
// libpng disapproves of does not refuse a sound picture.
//
// libpng reports errors by longjmp, so the functions that call it hold
// nothing with a destructor; the picture's memory is handled outside them.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "picture_decode.h"

namespace {

// The file image being read, and the reason for the first error.
struct PngSource {
    const uint8_t *pData;
    size_t cbData;
    size_t nOffset;
    char szWhy[160];
};

void OnError(png_structp png, png_const_charp pszMessage) {
    PngSource *pSrc = static_cast<PngSource *>(png_get_error_ptr(png));
    std::snprintf(pSrc->szWhy, sizeof pSrc->szWhy, "%s", pszMessage);
    png_longjmp(png, 1);
}

void OnWarning(png_structp png, png_const_charp pszMessage) { OnError(png, pszMessage); }

void ReadBytes(png_structp png, png_bytep pOut, size_t cb) {
    PngSource *pSrc = static_cast<PngSource *>(png_get_io_ptr(png));
    if (cb > pSrc->cbData - pSrc->nOffset) png_error(png, "the file is truncated");
    std::memcpy(pOut, pSrc->pData + pSrc->nOffset, cb);
    pSrc->nOffset += cb;
}

// The ancillary chunks libpng knows and this reader has no use for, five
// bytes each; unknown ancillary chunks are skipped anyway, and an unknown
// critical one stays an error.
const png_byte kSkippedChunks[] =
    "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0"
    "sTER\0tEXt\0tIME\0zTXt";

// Chunks handled as unknown: a critical one is an error wherever it is
// (libpng would skip one after the image data), the others are dropped.
int OnUnknownChunk(png_structp png, png_unknown_chunkp pChunk) {
    if ((pChunk->name[0] & 0x20) == 0) png_chunk_error(png, "unknown critical chunk");
    return 1;
}

// What the header declares.
struct PngHeader {
    png_uint_32 w, h;
    uint64_t cbRaw;  // bytes of the uncompressed rows, filter bytes included
};

// Reads the header: nothing of the declared size is allocated yet.
bool ReadHeader(png_structp png, png_infop info, PngHeader *pHeader) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_benign_errors(png, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                                (int)(sizeof kSkippedChunks / 5));
    png_set_read_user_chunk_fn(png, nullptr, OnUnknownChunk);
    png_read_info(png, info);
    pHeader->w = png_get_image_width(png, info);
    pHeader->h = png_get_image_height(png, info);
    uint64_t nBitsPerRow =
        (uint64_t)pHeader->w * png_get_channels(png, info) * png_get_bit_depth(png, info);
    pHeader->cbRaw = (uint64_t)pHeader->h * (1 + (nBitsPerRow + 7) / 8);
    return true;
}

// Sets the transforms to 8-bit BGR; libpng then allocates its row buffers.
bool StartRows(png_structp png, png_infop info, png_uint_32 w) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_expand(png);
    png_set_strip_alpha(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != (size_t)w * 3) {
        png_error(png, "unexpected row layout after conversion");
    }
    return true;
}

// The rows, then every chunk up to and including IEND.
bool ReadRows(png_structp png, png_infop info, png_bytepp ppRows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, ppRows);
    png_read_end(png, info);  // with no info, libpng skips the unknown-chunk callback
    return true;
}

// Deflate expands at most 1032 times, so a file this small cannot hold the rows.
const uint64_t kMaxInflateRatio = 1032;

bool Decode(png_structp png, png_infop info, PngSource *pSrc, Picture *pPicture,
            std::string *pWhy) {
    PngHeader header;
    if (!ReadHeader(png, info, &header)) return *pWhy = pSrc->szWhy, false;
    if (!PictureSetSize(header.w, header.h, pPicture, pWhy)) return false;
    if (header.cbRaw > kMaxInflateRatio * pSrc->cbData) {
        *pWhy = "truncated: " + std::to_string(pSrc->cbData) + " bytes cannot hold a " +
                std::to_string(header.w) + " x " + std::to_string(header.h) + " picture";
        return false;
    }
    if (!StartRows(png, info, header.w)) return *pWhy = pSrc->szWhy, false;
    pPicture->bgr.assign((size_t)pPicture->nStride * header.h, 0);
    std::vector<png_bytep> rows(header.h);
    for (int y = 0; y < pPicture->nHeight; ++y) rows[(size_t)y] = PictureRow(pPicture, y);
    if (!ReadRows(png, info, rows.data())) return *pWhy = pSrc->szWhy, false;
    return true;
}

}  // namespace

bool DecodePng(const uint8_t *pData, size_t cbData, Picture *pPicture, std::string *pWhy) {
    PngSource src = {pData, cbData, 0, "out of memory"};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, OnError, OnWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool bOk = info != nullptr;
    if (bOk) {
        png_set_read_fn(png, &src, ReadBytes);
        bOk = Decode(png, info, &src, pPicture, pWhy);
    } else {
        *pWhy = src.szWhy;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return bOk;
}
