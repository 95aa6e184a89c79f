// SPDX-License-Identifier: MIT
// The picture decoders on files made here with the reference encoders, and
// on the reproducers of past faults kept with the fuzz seeds.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "picture_load.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Packed RGB (or grey) samples, 8 or 16 bits, most significant byte first.
struct Samples {
    // Rows follow one another without padding: sample k of pixel (x, y) starts at byte ((y * w +
    // x) * nChannels + k) * nDepth / 8. The 16-bit byte order is the one PNM and PNG store, so the
    // encoders below copy the data as it is.
    int w, h, nChannels, nDepth;
    Bytes data;
};

Samples Ramp(int w, int h, int nChannels, int nDepth) {
    Samples s = {w, h, nChannels, nDepth, {}};
    size_t n = (size_t)w * h * nChannels;
    for (size_t i = 0; i < n; ++i) {
        // A multiplicative hash of the index, not a gradient: the 8-bit samples begin 0, 243.
        // Neighbours differ widely, so a swapped channel or shifted row shows up, and the values
        // are the same on each run.
        unsigned v = (unsigned)(i * 2654435761u >> 7) & (nDepth == 16 ? 0xFFFFu : 0xFFu);
        if (nDepth == 16) s.data.push_back((uint8_t)(v >> 8));
        s.data.push_back((uint8_t)v);
    }
    return s;
}

// Sample k of pixel i, scaled to 8 bits with rounding.
uint8_t Sample8(const Samples &s, size_t i, int k) {
    // Grey has one sample per pixel, which serves for all three channels.
    size_t j = i * s.nChannels + (size_t)(s.nChannels == 1 ? 0 : k);
    if (s.nDepth == 8) return s.data[j];
    unsigned v = (unsigned)(s.data[2 * j] << 8 | s.data[2 * j + 1]);
    // Adding half the divisor rounds to nearest: 128 gives 0 and 129 gives 1. The largest product,
    // 65535 * 255, fits in 32 bits.
    return (uint8_t)((v * 255u + 32767u) / 65535u);
}

// The picture's BGR pixels equal the samples (grey as R = G = B).
void ExpectPixels(const Picture &p, const Samples &s) {
    // A failed ASSERT here returns from this helper only; the calling test records the failure and
    // goes on.
    ASSERT_EQ(p.nWidth, s.w);
    ASSERT_EQ(p.nHeight, s.h);
    // Checked before any pixel is read, so the indexing below stays inside the buffer.
    ASSERT_EQ(p.bgr.size(), (size_t)p.nStride * p.nHeight);
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            const uint8_t *q = &p.bgr[(size_t)y * p.nStride + 3 * (size_t)x];
            size_t i = (size_t)y * s.w + x;
            ASSERT_EQ(q[2], Sample8(s, i, 0)) << x << "," << y;
            ASSERT_EQ(q[1], Sample8(s, i, 1)) << x << "," << y;
            ASSERT_EQ(q[0], Sample8(s, i, 2)) << x << "," << y;
        }
    }
}

bool Decode(const Bytes &file, Picture *p, std::string *pError) {
    // The name "f" has no extension, so the format must come from the bytes, and error texts begin
    // with "cannot decode f: ".
    return DecodePicture(file.data(), file.size(), "f", p, pError);
}

Bytes Pnm(const Samples &s, unsigned nMax) {
    // Grey files carry a comment line in the header, so each P5 case also exercises comment
    // skipping. nMax is written without being compared with the samples, which lets a caller build
    // a file whose samples exceed it.
    std::string sHead = (s.nChannels == 3 ? "P6\n" : "P5\n# made by the test\n") +
                        std::to_string(s.w) + " " + std::to_string(s.h) + "\n" +
                        std::to_string(nMax) + "\n";
    Bytes b(sHead.begin(), sHead.end());
    b.insert(b.end(), s.data.begin(), s.data.end());
    return b;
}

void PngToBytes(png_structp png, png_bytep p, size_t n) {
    // The io pointer is the output vector given to png_set_write_fn; libpng calls this for each
    // piece it writes.
    Bytes *pOut = static_cast<Bytes *>(png_get_io_ptr(png));
    pOut->insert(pOut->end(), p, p + n);
}

// A PNG of the samples (grey or RGB), with an alpha channel of noise when
// asked, through libpng's writer.
Bytes Png(const Samples &s, bool bAlpha, bool bInterlace) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, PngToBytes, nullptr);
    // The alpha flag is or-ed into the colour type, which turns grey into grey with alpha and RGB
    // into RGBA.
    int nType = (s.nChannels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY) |
                (bAlpha ? PNG_COLOR_MASK_ALPHA : 0);
    png_set_IHDR(png, info, (png_uint_32)s.w, (png_uint_32)s.h, s.nDepth, nType,
                 bInterlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    size_t cbSample = (size_t)s.nDepth / 8, cbIn = cbSample * s.nChannels;
    // All rows are built before writing because Adam7 goes over the image several times;
    // png_write_image runs those passes itself.
    std::vector<Bytes> rows((size_t)s.h);
    std::vector<png_bytep> pointers;
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            const uint8_t *p = &s.data[((size_t)y * s.w + x) * cbIn];
            rows[y].insert(rows[y].end(), p, p + cbIn);
            // The alpha sample repeats one byte cbSample times, so a 16-bit alpha has equal
            // halves. It varies per pixel, so a decoder that blended with it would change the
            // colours.
            for (size_t k = 0; bAlpha && k < cbSample; ++k)
                rows[y].push_back((uint8_t)(x * 71 + y));
        }
        // Taken once the row is complete, since growing it further could move its storage and
        // leave the pointer dangling.
        pointers.push_back(rows[y].data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A JPEG of 8-bit samples through libjpeg's encoder: grey, RGB or, with
// four channels, the colour space asked for (CMYK or YCCK), with or without
// Adobe's marker.
Bytes Jpeg(const Samples &s, bool bProgressive, bool bArithmetic,
           J_COLOR_SPACE nSpace = JCS_UNKNOWN, bool bAdobe = true) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char *pMem = nullptr;
    unsigned long cbMem = 0;
    jpeg_mem_dest(&c, &pMem, &cbMem);
    c.image_width = (JDIMENSION)s.w;
    c.image_height = (JDIMENSION)s.h;
    c.input_components = s.nChannels;
    // Set before jpeg_set_defaults, which picks the file's colour space from the input's.
    c.in_color_space = s.nChannels == 4 ? JCS_CMYK : s.nChannels == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    if (s.nChannels == 4) {
        // Replaces the colour space the defaults chose for four channels. It also sets the Adobe
        // marker flag itself, so the caller's choice must be written after it.
        jpeg_set_colorspace(&c, nSpace);
        c.write_Adobe_marker = bAdobe;
    }
    jpeg_set_quality(&c, 100, TRUE);
    // The scan script depends on the components and the colour space, so it is made once both are
    // settled.
    if (bProgressive) jpeg_simple_progression(&c);
    c.arith_code = bArithmetic;
    jpeg_start_compress(&c, TRUE);
    for (int y = 0; y < s.h; ++y) {
        // libjpeg's row type is not const, though the encoder only reads the samples.
        JSAMPROW row = const_cast<uint8_t *>(&s.data[(size_t)y * s.w * s.nChannels]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // jpeg_mem_dest allocates the buffer and the final size is known after jpeg_finish_compress.
    // The caller owns it, so it is copied and then released with free.
    Bytes out(pMem, pMem + cbMem);
    free(pMem);
    return out;
}

uint32_t Crc32(const uint8_t *p, size_t n) {
    // The CRC-32 that PNG puts on its chunks, one bit at a time from the low end, with the
    // register inverted before and after.
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied only for a set bit.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// The PNG with a chunk put in front of the chunk at byte nAt (an offset
// from the end when negative), its CRC spoilt when asked.
Bytes WithChunk(const Bytes &png, long nAt, const char *pszType, const std::string &sData,
                bool bGoodCrc) {
    Bytes chunk;
    // A chunk is its length, type, data and CRC. The length is big-endian and counts the data
    // alone.
    for (int i = 3; i >= 0; --i) chunk.push_back((uint8_t)(sData.size() >> (8 * i)));
    chunk.insert(chunk.end(), pszType, pszType + 4);
    chunk.insert(chunk.end(), sData.begin(), sData.end());
    // The CRC covers the type and the data but not the length, hence the 4 bytes skipped. Flipping
    // its lowest bit is enough to make it wrong.
    uint32_t nCrc = Crc32(chunk.data() + 4, chunk.size() - 4) ^ (bGoodCrc ? 0 : 1);
    for (int i = 3; i >= 0; --i) chunk.push_back((uint8_t)(nCrc >> (8 * i)));
    Bytes out = png;
    // A negative nAt counts from the end of the PNG as passed in, so -12 keeps meaning "before
    // IEND" after earlier chunks have been added.
    out.insert(out.begin() + (nAt < 0 ? (long)png.size() + nAt : nAt), chunk.begin(), chunk.end());
    return out;
}

Bytes Bmp(const Samples &s, int nBits, bool bTopDown) {
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and get a
    // stride of 16.
    size_t cbStride = ((size_t)s.w * nBits / 8 + 3) & ~(size_t)3;
    size_t cbPixels = cbStride * s.h;
    // 54 is the 14-byte file header plus the 40-byte info header. The buffer starts as zeros, so
    // header fields not written below, compression among them, are 0.
    Bytes b(54 + cbPixels, 0);
    // Writes the low n bytes of v, lowest first, as BMP stores its numbers.
    auto put = [&b](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = (uint8_t)(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, (uint32_t)b.size(), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, (uint32_t)s.w, 4);
    // A negative height marks rows stored from the top down; -4 is written as its two's
    // complement, 0xFFFFFFFC.
    put(22, (uint32_t)(bTopDown ? -s.h : s.h), 4);
    put(26, 1, 2);
    put(28, (uint32_t)nBits, 2);
    for (int y = 0; y < s.h; ++y) {
        // With a positive height the bottom row comes first, so picture row 0 goes to file row h -
        // 1.
        size_t nRow = bTopDown ? (size_t)y : (size_t)(s.h - 1 - y);
        for (int x = 0; x < s.w; ++x) {
            uint8_t *q = &b[54 + nRow * cbStride + (size_t)x * nBits / 8];
            // Reads three 8-bit samples per pixel, so the picture must be RGB with a depth of 8.
            const uint8_t *p = &s.data[((size_t)y * s.w + x) * 3];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
            if (nBits == 32) q[3] = 0x5A;  // ignored
        }
    }
    return b;
}

// A GIF frame: where it lies on the screen, its own colour table (none:
// the screen's), the transparent index (-1: none), its indices row by row.
struct GifFrame {
    int left, top, w, h;
    bool bInterlace;
    std::vector<uint32_t> localMap;  // 0x00RRGGBB, a power of 2 entries
    int nTransparent;
    // Given in display order even for an interlaced frame; Gif reorders the rows when it writes
    // them.
    Bytes indices;
};

int GifToBytes(GifFileType *pGif, const GifByteType *p, int n) {
    Bytes *pOut = static_cast<Bytes *>(pGif->UserData);
    pOut->insert(pOut->end(), p, p + n);
    // giflib takes any count other than n as a failed write.
    return n;
}

ColorMapObject *GifMap(const std::vector<uint32_t> &colours) {
    std::vector<GifColorType> c;
    for (uint32_t v : colours)
        c.push_back({(GifByteType)(v >> 16), (GifByteType)(v >> 8), (GifByteType)v});
    // Null stands for "no table" in giflib's calls. GifMakeMapObject copies the colours and
    // refuses a count that is not a power of 2; the caller frees the object.
    return colours.empty() ? nullptr : GifMakeMapObject((int)c.size(), c.data());
}

// A GIF through giflib's encoder; an interlaced frame's rows go in the four
// passes of GIF89a's appendix E.
Bytes Gif(int w, int h, const std::vector<uint32_t> &globalMap,
          const std::vector<GifFrame> &frames) {
    Bytes out;
    int nError;
    GifFileType *pGif = EGifOpen(&out, GifToBytes, &nError);
    // The graphics control extension belongs to GIF89a, and the version must be chosen before the
    // screen descriptor, which is written along with the file signature.
    EGifSetGifVersion(pGif, true);
    ColorMapObject *pGlobal = GifMap(globalMap);
    EXPECT_EQ(EGifPutScreenDesc(pGif, w, h, 8, 0, pGlobal), GIF_OK);
    // giflib keeps its own copy of the table, so this one can go at once; freeing null does
    // nothing.
    GifFreeMapObject(pGlobal);
    for (const GifFrame &f : frames) {
        // The control block applies to the image that follows it, so it is written ahead of the
        // image descriptor.
        if (f.nTransparent >= 0) {
            GraphicsControlBlock gcb = {DISPOSAL_UNSPECIFIED, false, 10, f.nTransparent};
            GifByteType ext[4];
            size_t n = EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(pGif, GRAPHICS_EXT_FUNC_CODE, (int)n, ext);
        }
        ColorMapObject *pLocal = GifMap(f.localMap);
        EXPECT_EQ(EGifPutImageDesc(pGif, f.left, f.top, f.w, f.h, f.bInterlace, pLocal), GIF_OK);
        GifFreeMapObject(pLocal);
        std::vector<int> rows;
        for (int y = 0; y < f.h; ++y) rows.push_back(y);
        // For 11 rows the order is 0, 8, then 4, then 2, 6, 10, then 1, 3, 5, 7, 9: each row
        // exactly once.
        if (f.bInterlace) {
            rows.clear();
            for (int y = 0; y < f.h; y += 8) rows.push_back(y);
            for (int y = 4; y < f.h; y += 8) rows.push_back(y);
            for (int y = 2; y < f.h; y += 4) rows.push_back(y);
            for (int y = 1; y < f.h; y += 2) rows.push_back(y);
        }
        for (int y : rows) {
            // EGifPutLine takes a non-const pointer, so it gets a copy of the row and the frame's
            // indices stay untouched.
            Bytes row(f.indices.begin() + (long)y * f.w, f.indices.begin() + (long)(y + 1) * f.w);
            EXPECT_EQ(EGifPutLine(pGif, row.data(), f.w), GIF_OK);
        }
    }
    EXPECT_EQ(EGifCloseFile(pGif, &nError), GIF_OK);
    return out;
}

// The 0x00RRGGBB pixels of a picture, top row first.
std::vector<uint32_t> Pixels(const Picture &p) {
    std::vector<uint32_t> px;
    for (int y = 0; y < p.nHeight; ++y) {
        for (int x = 0; x < p.nWidth; ++x) {
            const uint8_t *q = &p.bgr[(size_t)y * p.nStride + 3 * (size_t)x];
            // Puts BGR bytes into one number and leaves the stride padding behind, so the result
            // compares directly with a list of colours.
            px.push_back((uint32_t)q[2] << 16 | (uint32_t)q[1] << 8 | q[0]);
        }
    }
    return px;
}

// What a screen of w x h shows of a first frame: black outside it, each
// index's colour inside (the transparent one too).
std::vector<uint32_t> GifShown(int w, int h, const std::vector<uint32_t> &globalMap,
                               const GifFrame &f) {
    // A frame's own table replaces the screen's entirely.
    const std::vector<uint32_t> &map = f.localMap.empty() ? globalMap : f.localMap;
    std::vector<uint32_t> px((size_t)w * h, 0);
    for (int y = 0; y < f.h; ++y) {
        for (int x = 0; x < f.w; ++x) {
            // Clips on the right and at the bottom only, so left and top must not be negative. A
            // frame 4 wide at left 3 on a screen 5 wide shows its first two columns.
            if (f.left + x < w && f.top + y < h)
                px[(size_t)(f.top + y) * w + f.left + x] = map[f.indices[(size_t)y * f.w + x]];
        }
    }
    return px;
}

// A WebP bitstream of w x h 0x00RRGGBB pixels: lossless, or lossy at 90;
// with alpha (alpha = 0x40 + the pixel's index) when asked.
Bytes WebpStill(int w, int h, const std::vector<uint32_t> &px, bool bLossless, bool bAlpha) {
    Bytes rgba;
    for (size_t i = 0; i < px.size(); ++i) {
        // The alpha is cut to 8 bits, so it wraps to 0 at pixel 192. The lossless picture with
        // alpha has 35 pixels and stays within 0x40..0x62; this matters because libwebp's default
        // lossless mode may alter the colours under zero alpha.
        rgba.insert(rgba.end(), {(uint8_t)(px[i] >> 16), (uint8_t)(px[i] >> 8), (uint8_t)px[i],
                                 (uint8_t)(bAlpha ? 0x40 + i : 0xFF)});
    }
    uint8_t *pOut = nullptr;
    // Both encoders return the size, or 0 on failure; pOut then stays null, out is empty, and the
    // check below reports it.
    size_t n = bLossless ? WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &pOut)
                         : WebPEncodeRGBA(rgba.data(), w, h, w * 4, 90, &pOut);
    Bytes out(pOut, pOut + n);
    WebPFree(pOut);
    EXPECT_GT(n, 0u);
    return out;
}

// An animation of lossless frames through libwebp's muxer.
struct WebpFrame {
    int x, y, w, h;
    std::vector<uint32_t> px;
};

Bytes WebpAnimation(int w, int h, const std::vector<WebpFrame> &frames) {
    WebPMux *pMux = WebPMuxNew();
    std::vector<Bytes> streams;
    // Encoded up front so that the bitstreams the muxer is pointed to live in one place for the
    // whole loop.
    for (const WebpFrame &f : frames) streams.push_back(WebpStill(f.w, f.h, f.px, true, false));
    for (size_t i = 0; i < frames.size(); ++i) {
        WebPMuxFrameInfo info = {};
        info.bitstream = {streams[i].data(), streams[i].size()};
        // WebP stores frame offsets in units of two pixels, so x and y must be even to be kept
        // exactly.
        info.x_offset = frames[i].x;
        info.y_offset = frames[i].y;
        info.duration = 40;
        info.id = WEBP_CHUNK_ANMF;
        info.dispose_method = WEBP_MUX_DISPOSE_NONE;
        info.blend_method = WEBP_MUX_NO_BLEND;
        // The last argument asks the muxer to copy the bitstream.
        EXPECT_EQ(WebPMuxPushFrame(pMux, &info, 1), WEBP_MUX_OK);
    }
    WebPMuxAnimParams params = {0, 0};
    EXPECT_EQ(WebPMuxSetAnimationParams(pMux, &params), WEBP_MUX_OK);
    // Without an explicit size the canvas would be worked out from the frames.
    EXPECT_EQ(WebPMuxSetCanvasSize(pMux, w, h), WEBP_MUX_OK);
    WebPData data;
    EXPECT_EQ(WebPMuxAssemble(pMux, &data), WEBP_MUX_OK);
    // Copied before WebPDataClear frees the assembled file.
    Bytes out(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    WebPMuxDelete(pMux);
    return out;
}

std::vector<uint32_t> Noise(int n, uint32_t nSeed) {
    std::vector<uint32_t> px;
    // The product wraps at 32 bits and its upper 24 bits become the colour, so the same n and seed
    // give the same picture again.
    for (int i = 0; i < n; ++i) px.push_back(((uint32_t)i * 2654435761u + nSeed) >> 8 & 0xFFFFFF);
    return px;
}

Bytes ReadSeed(const std::string &sName) {
    std::ifstream in(std::string(PELLUNA_FUZZ_CORPUS) + "/" + sName, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    // A missing seed reads as an empty string; the failure then names the file and the test goes
    // on with no bytes.
    EXPECT_FALSE(s.empty()) << sName;
    return Bytes(s.begin(), s.end());
}

TEST(PictureDecode, PnmEveryDepthScaledToEightBits) {
    struct Case {
        const char *pszWhat;
        Samples s;
        unsigned nMax;
    } kCases[] = {
        {"8-bit PPM", Ramp(5, 4, 3, 8), 255},
        {"8-bit PGM with a comment", Ramp(4, 3, 1, 8), 255},
        {"16-bit PGM", Ramp(8, 6, 1, 16), 65535},
        {"16-bit PPM, odd width", Ramp(7, 3, 3, 16), 65535},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        Picture p;
        std::string sError;
        ASSERT_TRUE(Decode(Pnm(c.s, c.nMax), &p, &sError)) << sError;
        ExpectPixels(p, c.s);
    }
    // Maxval 1000: 0, 500 and 1000 come out as 0, 128 and 255.
    Bytes b = {'P', '5', ' ', '3', ' ', '3', ' ', '1', '0', '0', '0', '\n'};
    // Rows of 0, 500, 1000, two bytes a sample because the maxval is above 255. 500 * 255 / 1000
    // is 127.5, which rounds up to 128.
    for (int i = 0; i < 9; ++i) {
        unsigned v = (unsigned)(i % 3) * 500;
        b.push_back((uint8_t)(v >> 8));
        b.push_back((uint8_t)v);
    }
    Picture p;
    std::string sError;
    ASSERT_TRUE(Decode(b, &p, &sError)) << sError;
    // Pixels are 3 bytes apart, so bytes 0, 3 and 6 are the blue of the first three.
    EXPECT_EQ(p.bgr[0], 0);
    EXPECT_EQ(p.bgr[3], 128);
    EXPECT_EQ(p.bgr[6], 255);
}

TEST(PictureDecode, PngEveryLayout) {
    struct Case {
        const char *pszWhat;
        Samples s;
        bool bAlpha, bInterlace;
    } kCases[] = {
        {"8-bit RGB", Ramp(7, 5, 3, 8), false, false},
        {"16-bit RGB, interlaced", Ramp(9, 7, 3, 16), false, true},
        {"8-bit grey and alpha (alpha dropped)", Ramp(5, 5, 1, 8), true, false},
        {"16-bit RGBA, interlaced (alpha dropped)", Ramp(6, 4, 3, 16), true, true},
        {"16-bit grey", Ramp(3, 8, 1, 16), false, false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        Picture p;
        std::string sError;
        ASSERT_TRUE(Decode(Png(c.s, c.bAlpha, c.bInterlace), &p, &sError)) << sError;
        // Compared with the samples that went in: alpha has to be dropped, not blended, for the
        // colours to match.
        ExpectPixels(p, c.s);
    }
}

// Ancillary chunks, known or not, before and after the image data, do not
// change the picture.
TEST(PictureDecode, PngAncillaryChunksAreSkipped) {
    Samples s = Ramp(6, 5, 3, 8);
    Bytes png = Png(s, false, false);
    // IEND has no data, so it is 4 bytes of length, 4 of type and 4 of CRC.
    const long kBeforeIend = -12;
    // Byte 33 follows the 8-byte signature and the 25-byte IHDR chunk. The explicit string lengths
    // here and below keep the NUL bytes inside the data.
    png = WithChunk(png, 33, "gAMA", std::string("\0\0\xB1\x8F", 4), true);
    png = WithChunk(png, kBeforeIend, "tEXt", std::string("Comment\0made here", 17), true);
    // A lower-case first letter marks a chunk as ancillary, so a decoder that does not know it may
    // pass over it.
    png = WithChunk(png, kBeforeIend, "zzZz", "private", true);
    Picture p;
    std::string sError;
    ASSERT_TRUE(Decode(png, &p, &sError)) << sError;
    ExpectPixels(p, s);
}

// What follows IEND is not read: the picture is the same with junk after it.
TEST(PictureDecode, PngBytesAfterIendAreIgnored) {
    Samples s = Ramp(6, 5, 3, 8);
    Bytes png = Png(s, false, false);
    // The second tail is as long as an empty chunk, so it could be taken for one by a decoder that
    // kept reading.
    for (const Bytes &tail : {Bytes{'j', 'u', 'n', 'k', 0, 0xFF, 0x89, 'P'}, Bytes(12, 0)}) {
        Bytes file = png;
        file.insert(file.end(), tail.begin(), tail.end());
        Picture p;
        std::string sError;
        ASSERT_TRUE(Decode(file, &p, &sError)) << sError;
        ExpectPixels(p, s);
    }
}

TEST(PictureDecode, BmpBothWaysUp) {
    // At a width of 5 the 24-bit rows carry one byte of padding and the 32-bit rows none.
    Samples s = Ramp(5, 4, 3, 8);
    for (int nBits : {24, 32}) {
        for (bool bTopDown : {false, true}) {
            SCOPED_TRACE(std::to_string(nBits) + (bTopDown ? " top-down" : " bottom-up"));
            Picture p;
            std::string sError;
            ASSERT_TRUE(Decode(Bmp(s, nBits, bTopDown), &p, &sError)) << sError;
            ExpectPixels(p, s);
        }
    }
}

// A scratch directory, removed with its files.
struct ScratchDir {
    std::string sPath;
    ScratchDir() {
        char szTemplate[] = "/tmp/pelluna-bmp-XXXXXX";
        // mkdtemp writes the final name into the array, which therefore must be writable. On
        // failure sPath stays empty; the test checks for that and the destructor then removes
        // nothing.
        if (mkdtemp(szTemplate) != nullptr) sPath = szTemplate;
    }
    ~ScratchDir() {
        if (!sPath.empty()) std::system(("rm -rf '" + sPath + "'").c_str());
    }
};

void WriteBytes(const std::string &sPath, const Bytes &b) {
    // The temporary stream closes at the end of the statement, so the whole file is written before
    // convert is started on it.
    std::ofstream(sPath, std::ios::binary).write((const char *)b.data(), (std::streamsize)b.size());
}

Bytes ReadBytes(const std::string &sPath) {
    std::ifstream in(sPath, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture of n colours, from a fixed table, in a pattern.
Samples FewColours(int nColours, bool bPrimaries) {
    Samples s = {9, 6, 3, 8, {}};
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            unsigned i = (unsigned)(x * 7 + y * 3) % (unsigned)nColours;
            for (int k = 0; k < 3; ++k) {
                // With primaries, bits 0, 1 and 2 of i switch red, green and blue fully on or off:
                // i = 5 gives 255, 0, 255. Otherwise i * 97 modulo 256 differs for each i below
                // 256, so the colours are distinct.
                unsigned v = bPrimaries ? 255 * ((i >> k) & 1) : (i * 97 + (unsigned)k * 61) % 256;
                s.data.push_back((uint8_t)v);
            }
        }
    }
    return s;
}

// BMP as ImageMagick writes it, in every form it makes, gives the pixels of
// its 24-bit file of the same picture. The header fields are checked too, so
// each case is the form it names.
TEST(PictureDecode, BmpAsImageMagickWritesIt) {
    // A non-zero status from the shell means convert could not be run, and the test is skipped
    // rather than failed.
    if (std::system("convert -version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    }
    const struct {
        const char *pszWhat;
        int nColours;  // of the picture; primaries only when 8 or fewer
        const char *pszOptions;
        uint32_t cbHeader;
        int nBits;
        uint32_t dwCompression;
    } kCases[] = {
        {"32-bit bit fields, V5 header", 20, "-alpha set", 124, 32, 3},
        {"8-bit palette", 20, "-type Palette -compress none BMP3:", 40, 8, 0},
        {"RLE8", 20, "-type Palette BMP3:", 40, 8, 1},
        {"RLE8, V5 header", 20, "-type Palette -compress RLE", 124, 8, 1},
        {"4-bit palette", 5, "-type Palette BMP3:", 40, 4, 0},
        {"1-bit", 2, "-type Palette BMP3:", 40, 1, 0},
        {"16-bit 5-6-5", 8, "-define bmp:subtype=RGB565", 124, 16, 3},
        {"16-bit 5-5-5", 8, "-define bmp:subtype=RGB555", 124, 16, 3},
        {"OS/2 core header, 24-bit", 20, "BMP2:", 12, 24, 0},
        {"OS/2 core header, 8-bit", 20, "-type Palette BMP2:", 12, 8, 0},
        {"24-bit, V5 header", 20, "-type TrueColor", 124, 24, 0},
    };
    ScratchDir dir;
    ASSERT_FALSE(dir.sPath.empty());
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        // Small tables use primaries because 0 and 255 survive 5-bit and 6-bit channels exactly,
        // so the 16-bit forms can be held to equality as well.
        Samples s = FewColours(c.nColours, c.nColours <= 8);
        std::string sPpm = dir.sPath + "/p.ppm", sRef = dir.sPath + "/ref.bmp";
        std::string sOut = dir.sPath + "/out.bmp";
        WriteBytes(sPpm, Pnm(s, 255));
        std::string sOptions = c.pszOptions;  // a format prefix takes the name straight after
        if (sOptions.back() != ':') sOptions += ' ';
        ASSERT_EQ(std::system(("convert '" + sPpm + "' BMP3:'" + sRef + "'").c_str()), 0);
        ASSERT_EQ(std::system(("convert '" + sPpm + "' " + sOptions + "'" + sOut + "'").c_str()),
                  0);
        Bytes ref = ReadBytes(sRef), out = ReadBytes(sOut);
        // The furthest header field read below ends at byte 33. A file convert did not produce
        // reads as empty and stops here.
        ASSERT_GT(out.size(), 34u);
        auto u32 = [&out](size_t i) {
            return (uint32_t)(out[i] | out[i + 1] << 8 | out[i + 2] << 16 |
                              (uint32_t)out[i + 3] << 24);
        };
        ASSERT_EQ(u32(14), c.cbHeader);
        // The core header has 2-byte sides, which puts the bit count at 14 + 4 + 2 + 2 + 2 = 24;
        // with 4-byte sides it is at 28. One byte is enough, as the depths go up to 32.
        ASSERT_EQ(out[c.cbHeader == 12 ? 24 : 28], c.nBits);
        // The core header has no compression field; those bytes already belong to what follows it.
        if (c.cbHeader != 12) {
            ASSERT_EQ(u32(30), c.dwCompression);
        }
        Picture expected, actual;
        std::string sError;
        ASSERT_TRUE(Decode(ref, &expected, &sError)) << sError;
        // The reference is first held against the samples, so a fault in reading the plain file is
        // not blamed on the other form.
        ExpectPixels(expected, s);
        ASSERT_TRUE(Decode(out, &actual, &sError)) << sError;
        ExpectPixels(actual, s);
    }
}

// JPEG is lossy even at quality 100: flat colours come back within a step or two.
TEST(PictureDecode, JpegBaselineProgressiveArithmeticGreyAndColour) {
    for (int nChannels : {1, 3}) {
        // 17 rows are two blocks of 8 and one more row, so the decoder has to cut the padded last
        // block down to the picture.
        Samples s = {24, 17, nChannels, 8, {}};
        for (int i = 0; i < s.w * s.h; ++i) {
            const uint8_t kColour[3] = {200, 90, 30};
            for (int k = 0; k < nChannels; ++k) s.data.push_back(kColour[k]);
        }
        // Kind 0 is baseline, 1 progressive and 2 arithmetic coding.
        for (int nKind = 0; nKind < 3; ++nKind) {
            SCOPED_TRACE(std::to_string(nChannels) + " channels, kind " + std::to_string(nKind));
            Picture p;
            std::string sError;
            ASSERT_TRUE(Decode(Jpeg(s, nKind == 1, nKind == 2), &p, &sError)) << sError;
            ASSERT_EQ(p.nWidth, s.w);
            ASSERT_EQ(p.nHeight, s.h);
            for (size_t i = 0; i < (size_t)s.w * s.h; ++i) {
                const uint8_t *q = &p.bgr[(i / s.w) * p.nStride + 3 * (i % s.w)];
                for (int k = 0; k < 3; ++k) {
                    ASSERT_NEAR(q[2 - k], Sample8(s, i, k), 2) << i;
                }
            }
        }
    }
}

// CMYK comes out as RGB: R = (1 - C)(1 - K), and so on. Adobe's files store
// the inks inverted, as the marker they carry says.
TEST(PictureDecode, JpegCmykBecomesRgb) {
    const uint8_t kInk[4] = {51, 153, 230, 26};  // C, M, Y, K
    // With inks of 255, red is (255 - 51) * (255 - 26) / 255 = 183.2, green 102 * 229 / 255 = 91.6
    // and blue 25 * 229 / 255 = 22.5, all before rounding.
    const uint8_t kRgb[3] = {183, 92, 22};
    const struct {
        const char *pszWhat;
        J_COLOR_SPACE nSpace;
        bool bAdobe;
    } kCases[] = {
        {"Adobe CMYK, inverted", JCS_CMYK, true},
        {"Adobe YCCK, inverted", JCS_YCCK, true},
        {"plain CMYK", JCS_CMYK, false},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        Samples s = {16, 9, 4, 8, {}};
        for (int i = 0; i < s.w * s.h * 4; ++i) {
            // For the Adobe cases cyan 51 is stored as 204. The same expected colour holds for all
            // three cases, so reading the inversion wrongly in either direction fails.
            s.data.push_back(c.bAdobe ? (uint8_t)(255 - kInk[i % 4]) : kInk[i % 4]);
        }
        Picture p;
        std::string sError;
        ASSERT_TRUE(Decode(Jpeg(s, false, false, c.nSpace, c.bAdobe), &p, &sError)) << sError;
        ASSERT_EQ(p.nWidth, s.w);
        ASSERT_EQ(p.nHeight, s.h);
        for (int y = 0; y < s.h; ++y) {
            for (int x = 0; x < s.w; ++x) {
                const uint8_t *q = &p.bgr[(size_t)y * p.nStride + 3 * (size_t)x];
                for (int k = 0; k < 3; ++k) ASSERT_NEAR(q[2 - k], kRgb[k], 2) << x << "," << y;
            }
        }
    }
}

// GIF: the first frame on its screen, whatever follows it.
TEST(PictureDecode, GifFirstFrameOnItsScreen) {
    const std::vector<uint32_t> kGlobal = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF};
    const std::vector<uint32_t> kLocal = {0x111111, 0x222222, 0x333333, 0x444444,
                                          0x555555, 0x666666, 0x777777, 0x888888};
    auto indices = [](int n, int nColours) {
        Bytes b;
        for (int i = 0; i < n; ++i) b.push_back((uint8_t)((i * 5 + i / 3) % nColours));
        return b;
    };
    // With a table of its own: giflib's encoder loses a table followed by none.
    const GifFrame kSecond = {0, 0, 4, 4, false, kLocal, -1, Bytes(16, 1)};
    const struct {
        const char *pszWhat;
        int w, h;
        // In the interlaced case index 3 is declared transparent, yet GifShown expects its table
        // colour there and not the black of the screen.
        GifFrame first;
    } kCases[] = {
        {"one frame over the screen, the screen's table",
         5,
         4,
         {0, 0, 5, 4, false, {}, -1, indices(20, 4)}},
        {"interlaced at 2,1 with its own table and a transparent index",
         9,
         13,
         {2, 1, 5, 11, true, kLocal, 3, indices(55, 8)}},
        {"partly off the screen", 5, 5, {3, 2, 4, 4, false, kLocal, -1, indices(16, 8)}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        Picture p;
        std::string sError;
        ASSERT_TRUE(Decode(Gif(c.w, c.h, kGlobal, {c.first, kSecond}), &p, &sError)) << sError;
        ASSERT_EQ(p.nWidth, c.w);
        ASSERT_EQ(p.nHeight, c.h);
        EXPECT_EQ(Pixels(p), GifShown(c.w, c.h, kGlobal, c.first));
    }
}

// WebP: lossless stills exactly (alpha dropped), a lossy one within a step
// or two, and an animation's first frame on its canvas, black around it.
TEST(PictureDecode, WebpStillsAndAnAnimationsFirstFrame) {
    const std::vector<uint32_t> kStill = Noise(7 * 5, 1);
    for (bool bAlpha : {false, true}) {
        SCOPED_TRACE(bAlpha ? "lossless with alpha" : "lossless");
        Picture p;
        std::string sError;
        ASSERT_TRUE(Decode(WebpStill(7, 5, kStill, true, bAlpha), &p, &sError)) << sError;
        ASSERT_EQ(p.nWidth, 7);
        EXPECT_EQ(Pixels(p), kStill);
    }
    {
        SCOPED_TRACE("lossy");
        Picture p;
        std::string sError;
        // One flat colour, 200, 90, 30, leaves the lossy encoder no detail to lose, so a tolerance
        // of 3 per channel is enough.
        std::vector<uint32_t> flat(16 * 16, 0xC85A1E);
        ASSERT_TRUE(Decode(WebpStill(16, 16, flat, false, true), &p, &sError)) << sError;
        ASSERT_EQ(p.nWidth, 16);
        for (uint32_t v : Pixels(p)) {
            for (int k = 0; k < 24; k += 8)
                ASSERT_NEAR((int)(v >> k & 0xFF), (int)(0xC85A1E >> k & 0xFF), 3);
        }
    }
    // The second frame covers the whole canvas, so composing it would replace both the first frame
    // and the black around it.
    WebpFrame first = {2, 4, 5, 3, Noise(15, 2)}, second = {0, 0, 10, 8, Noise(80, 3)};
    std::vector<uint32_t> shown(10 * 8, 0);
    for (int y = 0; y < first.h; ++y) {
        for (int x = 0; x < first.w; ++x)
            shown[(size_t)(first.y + y) * 10 + first.x + x] = first.px[(size_t)y * first.w + x];
    }
    Picture p;
    std::string sError;
    ASSERT_TRUE(Decode(WebpAnimation(10, 8, {first, second}), &p, &sError)) << sError;
    ASSERT_EQ(p.nWidth, 10);
    ASSERT_EQ(p.nHeight, 8);
    EXPECT_EQ(Pixels(p), shown);
}

// Bytes that no decoder takes: the reason says what the name claims, or
// that the file is empty, or which formats are read; no program is named.
// The first bytes choose the decoder, whatever the name.
TEST(PictureDecode, AFileOfNoFormatSaysWhatItIsNot) {
    const Bytes kText = {'h', 'e', 'l', 'l', 'o', '\n'};
    // The extension is matched without regard to case and taken from the last path component: the
    // dot in "dir.png/notes" does not count, and "x." has none to go by. The RIFF case shows that
    // the container's tag alone does not make a WebP; the form type must match too.
    const struct {
        const char *pszName;
        Bytes file;
        const char *pszReason;
    } kCases[] = {
        {"bad.png", kText, "not a PNG file"},
        {"a.b/Photo.JPEG", kText, "not a JPEG file"},
        {"x.jfif", kText, "not a JPEG file"},
        {"anim.GIF", kText, "not a GIF file"},
        {"x.webp", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a WebP file"},
        {"x.dib", kText, "not a BMP file"},
        {"x.pgm", kText, "not a PPM/PGM file"},
        {"empty.png", Bytes(), "the file is empty"},
        {"empty", Bytes(), "the file is empty"},
        {"notes.txt", kText,
         "this format is not read: pictures may be PNG, JPEG, GIF, WebP, BMP or PPM/PGM"},
        {"dir.png/notes", kText,
         "this format is not read: pictures may be PNG, JPEG, GIF, WebP, BMP or PPM/PGM"},
        {"x.", kText,
         "this format is not read: pictures may be PNG, JPEG, GIF, WebP, BMP or PPM/PGM"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Picture p;
        std::string sError;
        EXPECT_FALSE(DecodePicture(c.file.data(), c.file.size(), c.pszName, &p, &sError));
        // The whole message is compared, so a change in its wording or in the way the name is
        // quoted has to be made here as well.
        EXPECT_EQ(sError, std::string("cannot decode ") + c.pszName + ": " + c.pszReason);
    }
    // Real PNG bytes under a .jpg name decode, because the extension is consulted only for the
    // wording of a refusal.
    Bytes png = Png(Ramp(4, 3, 3, 8), false, false);
    Picture p;
    std::string sError;
    EXPECT_TRUE(DecodePicture(png.data(), png.size(), "misnamed.jpg", &p, &sError)) << sError;
}

// Seed files of layouts the encoders above do not make: palettes with
// transparency, 1-bit grey, a V5 header, progressive and arithmetic grey.
TEST(PictureDecode, SeedLayoutsDecode) {
    const struct {
        const char *pszName;
        int w, h;
    } kSeeds[] = {
        {"png/palette2-trns.png", 6, 3},  {"png/grey1.png", 13, 4},
        {"png/interlaced-rgb.png", 9, 7}, {"bmp/v5-header24.bmp", 3, 3},
        {"jpeg/greyprog.jpg", 9, 9},      {"jpeg/arith.jpg", 16, 8},
    };
    for (const auto &seed : kSeeds) {
        SCOPED_TRACE(seed.pszName);
        Picture p;
        std::string sError;
        ASSERT_TRUE(Decode(ReadSeed(seed.pszName), &p, &sError)) << sError;
        EXPECT_EQ(p.nWidth, seed.w);
        EXPECT_EQ(p.nHeight, seed.h);
    }
    // 1-bit grey is black or white, the same in every channel.
    Picture p;
    std::string sError;
    ASSERT_TRUE(Decode(ReadSeed("png/grey1.png"), &p, &sError));
    for (int y = 0; y < p.nHeight; ++y) {
        // x counts bytes, three to a pixel, so 3 * (x / 3) is the first channel of the pixel that
        // byte x belongs to.
        for (int x = 0; x < 3 * p.nWidth; ++x) {
            uint8_t v = p.bgr[(size_t)y * p.nStride + x];
            ASSERT_TRUE(v == 0 || v == 255) << x << "," << y;
            ASSERT_EQ(v, p.bgr[(size_t)y * p.nStride + 3 * (x / 3)]);
        }
    }
}

// Every bad file a clean refusal whose reason is true; the sizes that would
// not fit are refused before their memory is asked for.
TEST(PictureDecode, BadFilesAreRefusedWithTheReason) {
    Bytes good = Pnm(Ramp(6, 6, 3, 8), 255);
    Bytes png = Png(Ramp(8, 8, 3, 8), false, false);
    Bytes jpeg = Jpeg(Ramp(16, 16, 3, 8), false, false);
    Bytes bmp = Bmp(Ramp(8, 8, 3, 8), 24, false);
    // Keeps the first n bytes; n must not exceed the size.
    auto cut = [](const Bytes &b, size_t n) { return Bytes(b.begin(), b.begin() + n); };
    Bytes jpeg12 = jpeg;  // the same file declaring 12-bit samples
    // Starts after the 2-byte start marker. FF C0 opens the baseline frame header, two length
    // bytes follow, and the sample precision sits at offset 4 from the marker. Only the first
    // match is patched.
    for (size_t i = 2; i + 4 < jpeg12.size(); ++i) {
        if (jpeg12[i] == 0xFF && jpeg12[i + 1] == 0xC0) {
            jpeg12[i + 4] = 12;
            break;
        }
    }
    Bytes gif = Gif(8, 8, {0, 0xFFFFFF}, {{0, 0, 8, 8, false, {}, -1, Bytes(64, 1)}});
    Bytes gifNoMap = gif;  // the screen's two-colour table taken out
    // Byte 10 is the packed field of the screen descriptor, and its top bit says that a global
    // table follows. The table starts at 6 + 7 = 13 and two colours take 6 bytes. Flag and bytes
    // go together, or the rest of the file would be misread.
    gifNoMap[10] &= 0x7F;
    gifNoMap.erase(gifNoMap.begin() + 13, gifNoMap.begin() + 19);
    Bytes webp = WebpStill(8, 8, Noise(64, 4), true, false);
    Bytes webpBad = webp;
    // Leaves the first 30 bytes alone, so the container and the picture size still read correctly
    // and the damage lies in the coded image.
    for (size_t i = 30; i < webpBad.size(); ++i) webpBad[i] ^= 0x5A;
    Bytes bmp2 = bmp;
    // The low byte of the bit count.
    bmp2[28] = 2;
    // Nine 2-byte samples of 65535 under a declared maxval of 1000.
    Bytes sampleOver = Pnm(Samples{3, 3, 1, 16, Bytes(18, 0xFF)}, 1000);
    // A side cap and a pixel cap apply separately: 16385 x 3 is few pixels but too wide, while
    // 12288 x 10240 has allowed sides and 125829120 pixels. The PPM that is too wide has no
    // samples at all, yet the reason is its width, so the size is checked before the data. The PPM
    // cut by a byte needs 6 * 6 * 3 = 108.
    const struct {
        const char *pszWhat;
        Bytes file;
        const char *pszReason;
    } kCases[] = {
        {"HDR", ReadSeed("picture/row3-hdr-zero-run.hdr"),
         "this format is not read: pictures may be PNG, JPEG, GIF, WebP, BMP or PPM/PGM"},
        {"empty", Bytes(), "the file is empty"},
        {"GIF screen without an image", ReadSeed("picture/gif.gif"), "the GIF holds no image"},
        {"truncated GIF", cut(gif, gif.size() - 8), "Failed to read from given file"},
        {"GIF without a colour table", gifNoMap, "the GIF has no colour table"},
        {"GIF screen 16385 wide", Gif(16385, 3, {0, 0xFFFFFF}, {}),
         "over the cap of 16384 on a side"},
        {"GIF screen 2 x 3", Gif(2, 3, {0, 0xFFFFFF}, {}), "smaller than 3 x 3"},
        {"truncated WebP", cut(webp, webp.size() - 1), "the WebP file is damaged or truncated"},
        {"WebP with damaged image data", webpBad, "the WebP"},
        {"ASCII PPM", ReadSeed("picture/p3-ascii.ppm"), "only binary PGM (P5) and PPM (P6)"},
        {"PPM declaring 16384 x 16384 in 49 bytes",
         ReadSeed("pnm/row4-ppm-16384x16384-49bytes.ppm"),
         "16384 x 16384 (268435456 pixels), over the cap of 33554432 pixels"},
        {"PPM too wide", Pnm(Samples{16385, 3, 1, 8, {}}, 255), "over the cap of 16384 on a side"},
        {"truncated PPM", cut(good, good.size() - 1),
         "the samples need 108 bytes, the file has 107"},
        {"PGM sample above maxval", sampleOver, "above the maxval 1000"},
        {"maxval 65536", ReadSeed("pnm/maxval-too-big.pgm"), "maxval 65536 is outside 1..65535"},
        {"bad header", {'P', '6', '\n', '3', 'x', '3'}, "bad PPM/PGM header"},
        {"JPEG declaring 12288 x 10240", ReadSeed("jpeg/row5-jpeg-12288x10240.jpg"),
         "over the cap of 33554432 pixels"},
        {"JPEG with 257 Huffman codes", ReadSeed("jpeg/row6-jpeg-dht-257-codes.jpg"),
         "Bogus Huffman table"},
        {"9-byte JPEG", ReadSeed("jpeg/row6-jpeg-9-bytes.jpg"), "Premature end of JPEG file"},
        {"truncated JPEG", cut(jpeg, jpeg.size() / 2), "Premature end of JPEG file"},
        {"12-bit JPEG", jpeg12, "12-bit JPEG is not read, only 8-bit"},
        {"truncated PNG", cut(png, 60), "truncated"},
        {"PNG without IEND's last byte", cut(png, png.size() - 1), "truncated"},
        {"PNG with a bad CRC in a text chunk after the image",
         WithChunk(png, -12, "tEXt", std::string("Comment\0x", 9), false), "CRC error"},
        {"PNG with a bad CRC in a private chunk", WithChunk(png, 33, "prVt", "x", false),
         "CRC error"},
        {"PNG with an unknown critical chunk before the image",
         WithChunk(png, 33, "CRIT", "x", true), "CRIT"},
        {"PNG with an unknown critical chunk after the image",
         WithChunk(png, -12, "CRIT", "x", true), "CRIT: unknown critical chunk"},
        {"PNG declaring 16384 x 16384", ReadSeed("png/huge-declared.png"),
         "over the cap of 33554432 pixels"},
        {"truncated BMP", cut(bmp, bmp.size() - 1), "the BMP pixel rows are truncated"},
        {"2-bit BMP", bmp2, "unknown BMP pixel format"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        Picture p;
        std::string sError;
        EXPECT_FALSE(Decode(c.file, &p, &sError));
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(sError.rfind("cannot decode f: ", 0), 0u) << sError;
        // A substring is enough, since several reasons are the decoding library's own words with
        // more text around them.
        EXPECT_NE(sError.find(c.pszReason), std::string::npos) << sError;
        // A refusal leaves no pixels behind, even when decoding had begun before the damage was
        // met.
        EXPECT_TRUE(p.bgr.empty());
    }
}

}  // namespace
