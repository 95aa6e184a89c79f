// GIF animation through giflib: a palette per frame from giflib's own median
// cut (GifQuantizeBuffer), looping forever through the NETSCAPE2.0
// application extension.
#include <gif_lib.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "image_write.h"

struct GifWriter {
    GifFileType *pGif = nullptr;
    FILE *pFile = nullptr;
    int nError = 0;  // errno of the first failed write
    int nWidth = 0;
    int nHeight = 0;
    std::vector<GifByteType> red, green, blue, indices;  // one frame's planes
};

namespace {

int WriteBytes(GifFileType *pGif, const GifByteType *pData, int nSize) {
    GifWriter *pWriter = static_cast<GifWriter *>(pGif->UserData);
    if (pWriter->nError != 0) return 0;
    if (std::fwrite(pData, 1, (size_t)nSize, pWriter->pFile) != (size_t)nSize) {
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

bool PutDelay(GifWriter *pWriter, int nDelayCs) {
    GraphicsControlBlock gcb = {};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.DelayTime = nDelayCs;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType abExtension[4];
    size_t nSize = EGifGCBToExtension(&gcb, abExtension);
    return EGifPutExtension(pWriter->pGif, GRAPHICS_EXT_FUNC_CODE, (int)nSize, abExtension) ==
           GIF_OK;
}

void SplitPlanes(GifWriter *pWriter, const RgbImage &image) {
    size_t nPixels = (size_t)image.nWidth * (size_t)image.nHeight;
    for (size_t i = 0; i < nPixels; ++i) {
        pWriter->red[i] = image.pRgb[3 * i + 0];
        pWriter->green[i] = image.pRgb[3 * i + 1];
        pWriter->blue[i] = image.pRgb[3 * i + 2];
    }
}

bool PutPixels(GifWriter *pWriter, const GifColorType *pColors) {
    ColorMapObject *pMap = GifMakeMapObject(256, pColors);
    if (pMap == nullptr) return false;
    bool bOk = EGifPutImageDesc(pWriter->pGif, 0, 0, pWriter->nWidth, pWriter->nHeight, false,
                                pMap) == GIF_OK;
    GifFreeMapObject(pMap);
    for (int y = 0; bOk && y < pWriter->nHeight; ++y) {
        GifPixelType *pRow = pWriter->indices.data() + (size_t)y * (size_t)pWriter->nWidth;
        bOk = EGifPutLine(pWriter->pGif, pRow, pWriter->nWidth) == GIF_OK;
    }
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
        EGifSetGifVersion(pWriter->pGif, true);
        if (EGifPutScreenDesc(pWriter->pGif, w, h, 8, 0, nullptr) == GIF_OK &&
            PutLoopForever(pWriter)) {
            return pWriter;
        }
        nGifError = pWriter->pGif->Error;
    }
    Failed(pWriter, nGifError, pError);
    std::string sIgnored;
    GifEnd(pWriter, &sIgnored);
    return nullptr;
}

bool GifAddFrame(GifWriter *pWriter, const RgbImage &image, int nDelayCs, std::string *pError) {
    SplitPlanes(pWriter, image);
    GifColorType aColors[256] = {};
    int nColors = 256;
    if (GifQuantizeBuffer((unsigned)image.nWidth, (unsigned)image.nHeight, &nColors,
                          pWriter->red.data(), pWriter->green.data(), pWriter->blue.data(),
                          pWriter->indices.data(), aColors) != GIF_OK) {
        *pError = "GIF colour quantization failed";
        return false;
    }
    if (!PutDelay(pWriter, nDelayCs) || !PutPixels(pWriter, aColors)) {
        return Failed(pWriter, pWriter->pGif->Error, pError);
    }
    return true;
}

bool GifEnd(GifWriter *pWriter, std::string *pError) {
    bool bOk = true;
    if (pWriter->pGif != nullptr) {
        int nGifError = 0;
        if (EGifCloseFile(pWriter->pGif, &nGifError) != GIF_OK)
            bOk = Failed(pWriter, nGifError, pError);
    }
    delete pWriter;
    return bOk;
}
