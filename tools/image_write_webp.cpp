// Lossless WebP animation through libwebp's WebPAnimEncoder (libwebpmux),
// looping forever. The encoder keeps only what changed between frames and
// folds an unchanged frame into the previous one's duration.
#include <webp/encode.h>
#include <webp/mux.h>

#include <cerrno>
#include <cstring>

#include "image_write.h"

struct WebpWriter {
    WebPAnimEncoder *pEncoder = nullptr;
    WebPConfig config;
};

namespace {

bool EncoderFailed(WebpWriter *pWriter, std::string *pError) {
    const char *pszWhy = WebPAnimEncoderGetError(pWriter->pEncoder);
    *pError =
        std::string("WebP encoding failed: ") + (pszWhy && *pszWhy ? pszWhy : "unknown error");
    return false;
}

}  // namespace

WebpWriter *WebpBegin(int w, int h, std::string *pError) {
    WebpWriter *pWriter = new WebpWriter;
    WebPAnimEncoderOptions options;
    bool bOk = WebPAnimEncoderOptionsInit(&options) && WebPConfigInit(&pWriter->config);
    if (bOk) {
        options.anim_params.loop_count = 0;  // forever
        pWriter->config.lossless = 1;
        pWriter->config.exact = 1;
        pWriter->config.thread_level = 0;  // one thread: same bytes everywhere
        pWriter->pEncoder = WebPAnimEncoderNew(w, h, &options);
        bOk = pWriter->pEncoder != nullptr && WebPValidateConfig(&pWriter->config);
    }
    if (!bOk) {
        *pError = "WebP encoder could not start";
        WebpAbandon(pWriter);
        return nullptr;
    }
    return pWriter;
}

bool WebpAddFrame(WebpWriter *pWriter, const RgbImage &image, int nStartMs, std::string *pError) {
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) {
        *pError = "WebP picture could not be set up";
        return false;
    }
    picture.use_argb = 1;
    picture.width = image.nWidth;
    picture.height = image.nHeight;
    bool bOk = WebPPictureImportRGB(&picture, image.pRgb, image.nWidth * 3) != 0;
    if (bOk) bOk = WebPAnimEncoderAdd(pWriter->pEncoder, &picture, nStartMs, &pWriter->config) != 0;
    WebPPictureFree(&picture);
    if (!bOk) return EncoderFailed(pWriter, pError);
    return true;
}

bool WebpEnd(WebpWriter *pWriter, int nEndMs, FILE *pFile, std::string *pError) {
    WebPData data;
    WebPDataInit(&data);
    bool bOk = WebPAnimEncoderAdd(pWriter->pEncoder, nullptr, nEndMs, nullptr) &&
               WebPAnimEncoderAssemble(pWriter->pEncoder, &data);
    if (!bOk) {
        EncoderFailed(pWriter, pError);
    } else if (std::fwrite(data.bytes, 1, data.size, pFile) != data.size) {
        *pError = std::strerror(errno != 0 ? errno : EIO);
        bOk = false;
    }
    WebPDataClear(&data);
    WebpAbandon(pWriter);
    return bOk;
}

void WebpAbandon(WebpWriter *pWriter) {
    if (pWriter->pEncoder != nullptr) WebPAnimEncoderDelete(pWriter->pEncoder);
    delete pWriter;
}
