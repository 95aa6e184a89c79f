// SPDX-License-Identifier: MIT
// GIF animation through giflib, looping forever through the NETSCAPE2.0
// application extension, with one global palette for the whole run.
//
// The first frame of a run shows every colour the run can show: each later
// pixel is a still-water pixel, a pixel of the picture's ring, or a colour
// an earlier frame showed. So the palette is built from the first frame's
// colours, weighted by how often they occur, and every colour keeps one
// index for the whole run: an unchanged pixel keeps its index, and frames
// after the first carry only the rectangle whose indices changed, with a
// spare index standing for "as before". No dithering: a dither that moves
// with the water shimmers, and one fixed in place costs size.
#include <gif_lib.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "colour_map.h"
#include "frame_change.h"
#include "image_write.h"
struct GifWriter {
    GifFileType *pGif = nullptr;
    FILE *pFile = nullptr;
    int nError = 0;  // errno of the first failed write
    int nWidth = 0;
    int nHeight = 0;
    bool bStarted = false;  // the palette is built and the header written
    int nTransparent = -1;  // the index that keeps the pixel below, if any
    ColourMap map;
    std::vector<uint8_t> previous;  // last frame, packed RGB
    std::vector<uint8_t> canvas;    // palette indices the decoder shows
    std::vector<uint8_t> fresh;     // indices of the frame being added
    std::vector<GifPixelType> line;
};

namespace {

int WriteBytes(GifFileType *pGif, const GifByteType *pData, int nSize) {
    GifWriter *pWriter = static_cast<GifWriter *>(pGif->UserData);
    if (pWriter->nError != 0) return 0;
    if (!WriteBytesTo(pWriter->pFile, pData, (size_t)nSize)) {
        pWriter->nError = errno != 0 ? errno : EIO;
        return 0;
    }
    return nSize;
}

bool Failed(GifWriter *pWriter, int nGifError, std::string *pError) {
    if (pWriter->nError != 0) {
        *pError = std::strerror(pWriter->nError);
    } else {
        const char *pszWhy = GifErrorString(nGifError);
        *pError = std::string("GIF encoding failed: ") + (pszWhy ? pszWhy : "unknown error");
    }
    return false;
}

// Application extension asking decoders to loop forever (count 0).
bool PutLoopForever(GifWriter *pWriter) {
    static const GifByteType kName[] = "NETSCAPE2.0";
    static const GifByteType kLoop[3] = {1, 0, 0};
    return EGifPutExtensionLeader(pWriter->pGif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(pWriter->pGif, 11, kName) == GIF_OK &&
           EGifPutExtensionBlock(pWriter->pGif, 3, kLoop) == GIF_OK &&
           EGifPutExtensionTrailer(pWriter->pGif) == GIF_OK;
}

bool PutControl(GifWriter *pWriter, int nDelayCs, int nTransparent) {
    GraphicsControlBlock gcb = {};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.DelayTime = nDelayCs;
    gcb.TransparentColor = nTransparent;
    GifByteType abExtension[4];
    size_t nSize = EGifGCBToExtension(&gcb, abExtension);
    return EGifPutExtension(pWriter->pGif, GRAPHICS_EXT_FUNC_CODE, (int)nSize, abExtension) ==
           GIF_OK;
}

// The palette from the first frame, the screen descriptor and the loop.
bool Start(GifWriter *pWriter, const uint8_t *pRgb) {
    std::vector<ColourCount> colours =
        CountColours(pRgb, (size_t)pWriter->nWidth * (size_t)pWriter->nHeight);
    // With more than 256 colours one index is kept back for "as before".
    std::vector<Colour> palette = BuildPalette(colours, colours.size() <= 256 ? 256 : 255);
    ColourMapInit(&pWriter->map, palette, colours);
    if (palette.size() < 256) pWriter->nTransparent = (int)palette.size();
    int nBits = 1;
    while ((size_t)1 << nBits < palette.size() + (pWriter->nTransparent >= 0)) ++nBits;
    std::vector<GifColorType> entries((size_t)1 << nBits, GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i) {
        entries[i] = {(GifByteType)(palette[i] >> 16), (GifByteType)(palette[i] >> 8),
                      (GifByteType)palette[i]};
    }
    ColorMapObject *pMap = GifMakeMapObject((int)entries.size(), entries.data());
    if (pMap == nullptr) return false;
    bool bOk = EGifPutScreenDesc(pWriter->pGif, pWriter->nWidth, pWriter->nHeight, nBits, 0,
                                 pMap) == GIF_OK &&
               PutLoopForever(pWriter);
    GifFreeMapObject(pMap);
    pWriter->bStarted = bOk;
    return bOk;
}

// Maps the pixels of rect into fresh, which equals canvas elsewhere.
void MapRect(GifWriter *pWriter, const uint8_t *pRgb, const FrameRect &rect) {
    for (int y = rect.top; y < rect.bottom; ++y) {
        size_t i = (size_t)y * (size_t)pWriter->nWidth + (size_t)rect.left;
        for (int x = rect.left; x < rect.right; ++x, ++i) {
            pWriter->fresh[i] = ColourMapIndex(&pWriter->map, PackColour(pRgb + 3 * i));
        }
    }
}

// Writes rect of fresh, with pixels that keep their index transparent when
// a spare index allows, and makes it the canvas.
bool PutRect(GifWriter *pWriter, const FrameRect &rect, int nTransparent) {
    int w = rect.right - rect.left;
    if (EGifPutImageDesc(pWriter->pGif, rect.left, rect.top, w, rect.bottom - rect.top, false,
                         nullptr) != GIF_OK) {
        return false;
    }
    pWriter->line.resize((size_t)w);
    for (int y = rect.top; y < rect.bottom; ++y) {
        size_t i = (size_t)y * (size_t)pWriter->nWidth + (size_t)rect.left;
        for (int x = 0; x < w; ++x, ++i) {
            uint8_t n = pWriter->fresh[i];
            bool bSame = nTransparent >= 0 && n == pWriter->canvas[i];
            pWriter->line[(size_t)x] = bSame ? (GifPixelType)nTransparent : n;
            pWriter->canvas[i] = n;
        }
        if (EGifPutLine(pWriter->pGif, pWriter->line.data(), w) != GIF_OK) return false;
    }
    return true;
}

}  // namespace

GifWriter *GifBegin(FILE *pFile, int w, int h, std::string *pError) {
    GifWriter *pWriter = new GifWriter;
    pWriter->pFile = pFile;
    pWriter->nWidth = w;
    pWriter->nHeight = h;
    size_t nPixels = (size_t)w * (size_t)h;
    pWriter->canvas.resize(nPixels);
    pWriter->fresh.resize(nPixels);
    int nGifError = 0;
    pWriter->pGif = EGifOpen(pWriter, WriteBytes, &nGifError);
    if (pWriter->pGif != nullptr) {
        EGifSetGifVersion(pWriter->pGif, true);
        return pWriter;
    }
    Failed(pWriter, nGifError, pError);
    delete pWriter;
    return nullptr;
}

bool GifAddFrame(GifWriter *pWriter, const RgbImage &image, int nDelayCs, std::string *pError) {
    bool bFirst = !pWriter->bStarted;
    if (bFirst && !Start(pWriter, image.pRgb)) return Failed(pWriter, pWriter->pGif->Error, pError);
    const uint8_t *pPrevious = bFirst ? nullptr : pWriter->previous.data();
    const int w = pWriter->nWidth, h = pWriter->nHeight;
    FrameRect rect = ChangedRect(pPrevious, image.pRgb, w, h, 3);
    MapRect(pWriter, image.pRgb, rect);
    if (!bFirst) rect = ChangedRect(pWriter->canvas.data(), pWriter->fresh.data(), w, h, 1);
    // A frame that changes nothing repeats the first pixel: only its delay counts.
    bool bUnchanged = rect.Empty();
    if (bUnchanged) rect = {0, 0, 1, 1};
    int nTransparent = bFirst || bUnchanged ? NO_TRANSPARENT_COLOR : pWriter->nTransparent;
    if (!PutControl(pWriter, nDelayCs, nTransparent) || !PutRect(pWriter, rect, nTransparent)) {
        return Failed(pWriter, pWriter->pGif->Error, pError);
    }
    pWriter->previous.assign(image.pRgb, image.pRgb + (size_t)w * (size_t)h * 3);
    return true;
}

bool GifEnd(GifWriter *pWriter, std::string *pError) {
    bool bOk = true;
    if (pWriter->pGif != nullptr) {
        int nGifError = 0;
        if (EGifCloseFile(pWriter->pGif, &nGifError) != GIF_OK) {
            bOk = Failed(pWriter, nGifError, pError);
        }
    }
    delete pWriter;
    return bOk;
}
