// GIF animation through giflib, looping forever through the NETSCAPE2.0
// application extension. Each frame after the first covers only the
// rectangle that changed and is left in place for the next, with a palette
// of its own from giflib's median cut (GifQuantizeBuffer) over that
// rectangle; an unchanged frame is one transparent pixel.
#include <gif_lib.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "frame_change.h"
#include "image_write.h"

struct GifWriter {
    GifFileType *pGif = nullptr;
    FILE *pFile = nullptr;
    int nError = 0;  // errno of the first failed write
    int nWidth = 0;
    int nHeight = 0;
    std::vector<uint8_t> previous;                       // last frame, packed RGB; empty at first
    std::vector<GifByteType> red, green, blue, indices;  // the rectangle's planes
};

namespace {

// giflib's output callback: a count other than nSize tells giflib the write failed. After one
// failure it refuses all further data, so the first errno is kept and nothing lands in the file
// after a gap.
int WriteBytes(GifFileType *pGif, const GifByteType *pData, int nSize) {
    GifWriter *pWriter = static_cast<GifWriter *>(pGif->UserData);
    if (pWriter->nError != 0) return 0;
    if (std::fwrite(pData, 1, (size_t)nSize, pWriter->pFile) != (size_t)nSize) {
        // Zero in nError means no failure, so an unset errno is replaced by EIO.
        pWriter->nError = errno != 0 ? errno : EIO;
        return 0;
    }
    return nSize;
}

// Prefers the stored file error, since giflib's own code would only say that a write failed.
// Returns false so that callers can pass the result straight on.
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
    // Sub-block id 1, then the 16-bit loop count, low byte first.
    static const GifByteType kLoop[3] = {1, 0, 0};
    return EGifPutExtensionLeader(pWriter->pGif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(pWriter->pGif, 11, kName) == GIF_OK &&
           EGifPutExtensionBlock(pWriter->pGif, 3, kLoop) == GIF_OK &&
           EGifPutExtensionTrailer(pWriter->pGif) == GIF_OK;
}

// Applies to the image that follows it, so it has to be written before that image's descriptor.
// DISPOSE_DO_NOT keeps the drawn pixels on screen, which later frames rely on when they cover only
// part of the picture.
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

// Packs the rectangle without gaps from index 0, whatever its place in the frame: a 10 x 4
// rectangle fills entries 0 to 39. Planes sized for a full frame therefore hold any rectangle, and
// entries past it are stale.
void SplitPlanes(GifWriter *pWriter, const uint8_t *pRgb, const FrameRect &rect) {
    size_t i = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        const uint8_t *p = pRgb + ((size_t)y * (size_t)pWriter->nWidth + rect.left) * 3;
        for (int x = rect.left; x < rect.right; ++x, ++i, p += 3) {
            pWriter->red[i] = p[0];
            pWriter->green[i] = p[1];
            pWriter->blue[i] = p[2];
        }
    }
}

bool PutPixels(GifWriter *pWriter, const FrameRect &rect, const GifColorType *pColors) {
    ColorMapObject *pMap = GifMakeMapObject(256, pColors);
    if (pMap == nullptr) return false;
    int w = rect.right - rect.left;
    bool bOk = EGifPutImageDesc(pWriter->pGif, rect.left, rect.top, w, rect.bottom - rect.top,
                                false, pMap) == GIF_OK;
    // giflib has made its own copy of the map for the image, so this one can go before the rows
    // are written.
    GifFreeMapObject(pMap);
    for (int y = 0; bOk && y < rect.bottom - rect.top; ++y) {
        // Rows lie w apart, not nWidth, to match the packing of SplitPlanes.
        GifPixelType *pRow = pWriter->indices.data() + (size_t)y * (size_t)w;
        bOk = EGifPutLine(pWriter->pGif, pRow, w) == GIF_OK;
    }
    return bOk;
}

// A frame that changes nothing: one transparent pixel, only its delay counts.
bool PutUnchangedFrame(GifWriter *pWriter, int nDelayCs) {
    // Two entries because giflib accepts only powers of two; index 0 is the transparent one, so
    // its black never shows.
    GifColorType aColors[2] = {};
    ColorMapObject *pMap = GifMakeMapObject(2, aColors);
    if (pMap == nullptr) return false;
    GifPixelType bPixel = 0;
    bool bOk = PutControl(pWriter, nDelayCs, 0) &&
               EGifPutImageDesc(pWriter->pGif, 0, 0, 1, 1, false, pMap) == GIF_OK &&
               EGifPutLine(pWriter->pGif, &bPixel, 1) == GIF_OK;
    GifFreeMapObject(pMap);
    return bOk;
}

}  // namespace

GifWriter *GifBegin(FILE *pFile, int w, int h, std::string *pError) {
    GifWriter *pWriter = new GifWriter;
    pWriter->pFile = pFile;
    pWriter->nWidth = w;
    pWriter->nHeight = h;
    size_t nPixels = (size_t)w * (size_t)h;
    pWriter->red.resize(nPixels);
    pWriter->green.resize(nPixels);
    pWriter->blue.resize(nPixels);
    pWriter->indices.resize(nPixels);
    int nGifError = 0;
    pWriter->pGif = EGifOpen(pWriter, WriteBytes, &nGifError);
    if (pWriter->pGif != nullptr) {
        // Selects GIF89a, which extensions need; it must come before the screen descriptor, which
        // writes the version into the header.
        EGifSetGifVersion(pWriter->pGif, true);
        // No global colour map: each image brings its own.
        if (EGifPutScreenDesc(pWriter->pGif, w, h, 8, 0, nullptr) == GIF_OK &&
            PutLoopForever(pWriter)) {
            return pWriter;
        }
        nGifError = pWriter->pGif->Error;
    }
    // The reason is taken before GifEnd frees the writer, and an error from closing is dropped so
    // that the first one reaches the caller.
    Failed(pWriter, nGifError, pError);
    std::string sIgnored;
    GifEnd(pWriter, &sIgnored);
    return nullptr;
}

// The image must have the size given to GifBegin, which sets the row stride and the amount
// compared and copied.
bool GifAddFrame(GifWriter *pWriter, const RgbImage &image, int nDelayCs, std::string *pError) {
    const uint8_t *pPrevious = pWriter->previous.empty() ? nullptr : pWriter->previous.data();
    FrameRect rect = ChangedRect(pPrevious, image.pRgb, pWriter->nWidth, pWriter->nHeight);
    bool bOk;
    if (rect.Empty()) {
        bOk = PutUnchangedFrame(pWriter, nDelayCs);
    } else {
        SplitPlanes(pWriter, image.pRgb, rect);
        GifColorType aColors[256] = {};
        // Quantizing may lower this count; the map is still written with 256 entries, the spare
        // ones black.
        int nColors = 256;
        if (GifQuantizeBuffer((unsigned)(rect.right - rect.left),
                              (unsigned)(rect.bottom - rect.top), &nColors, pWriter->red.data(),
                              pWriter->green.data(), pWriter->blue.data(), pWriter->indices.data(),
                              aColors) != GIF_OK) {
            *pError = "GIF colour quantization failed";
            return false;
        }
        bOk = PutControl(pWriter, nDelayCs, NO_TRANSPARENT_COLOR) &&
              PutPixels(pWriter, rect, aColors);
    }
    if (!bOk) return Failed(pWriter, pWriter->pGif->Error, pError);
    // Kept only after a successful write, as the next frame is compared with what the file already
    // shows. The red plane has one entry per pixel, hence three bytes for each.
    pWriter->previous.assign(image.pRgb, image.pRgb + pWriter->red.size() * 3);
    return true;
}

// Closing makes giflib write the trailer through WriteBytes, so pFile must still be open and the
// writer is deleted only afterwards. pGif is null only when EGifOpen failed.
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
