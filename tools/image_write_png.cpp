// PNG through stb_image_write (Debian's libstb).
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>

#include "image_write.h"

namespace {

// stb hands the encoded bytes here in pieces.
struct PngSink {
    FILE *pFile;
    int nError;  // errno of the first failed write, 0 while all went well
};

void WriteChunk(void *pContext, void *pData, int nSize) {
    PngSink *pSink = static_cast<PngSink *>(pContext);
    if (pSink->nError == 0 && std::fwrite(pData, 1, (size_t)nSize, pSink->pFile) != (size_t)nSize) {
        pSink->nError = errno != 0 ? errno : EIO;
    }
}

}  // namespace

bool WritePng(FILE *pFile, const RgbImage &image, std::string *pError) {
    PngSink sink = {pFile, 0};
    if (!stbi_write_png_to_func(WriteChunk, &sink, image.nWidth, image.nHeight, 3, image.pRgb,
                                image.nWidth * 3)) {
        *pError = "PNG encoding failed";
        return false;
    }
    if (sink.nError != 0) {
        *pError = std::strerror(sink.nError);
        return false;
    }
    return true;
}
