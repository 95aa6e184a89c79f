// SPDX-License-Identifier: MIT
// WebP through libwebp: a still picture, or an animation's first frame on
// its canvas. The frame is decoded straight into the picture's rows with
// its alpha dropped (the colour channels as they are, as for PNG); the
// canvas outside it is black, as a transparent canvas with its alpha
// dropped. The demuxer checks the whole file's structure first, so a
// truncated file or a frame off the canvas is refused before any pixel.
// libwebp's own memory is at most 4 bytes a pixel of the frame (lossless),
// which the pixel cap keeps well under the decoder memory cap.
#include <webp/decode.h>
#include <webp/demux.h>

#include "picture_decode.h"

namespace {

std::string StatusWhy(VP8StatusCode nStatus) {
    switch (nStatus) {
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "the WebP uses a feature not read";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "the WebP is truncated";
    default: return "the WebP image data is damaged";
    }
}

// Decodes the frame the iterator holds into the picture, which is black.
bool DecodeFrame(const WebPIterator &it, Picture *pPicture, std::string *pWhy) {
    if (it.x_offset < 0 || it.y_offset < 0 || it.width <= 0 || it.height <= 0 ||
        it.x_offset + it.width > pPicture->nWidth || it.y_offset + it.height > pPicture->nHeight) {
        return *pWhy = "the WebP's first frame lies outside its canvas", false;
    }
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return *pWhy = "libwebp is not the version built for", false;
    WebPRGBABuffer &out = config.output.u.RGBA;
    config.output.colorspace = MODE_BGR;
    config.output.is_external_memory = 1;
    out.rgba = PictureRow(pPicture, it.y_offset) + 3 * (size_t)it.x_offset;
    out.stride = pPicture->nStride;
    out.size = (size_t)pPicture->nStride * (size_t)(it.height - 1) + 3 * (size_t)it.width;
    VP8StatusCode nStatus = WebPDecode(it.fragment.bytes, it.fragment.size, &config);
    bool bSameSize = config.output.width == it.width && config.output.height == it.height;
    WebPFreeDecBuffer(&config.output);
    if (nStatus != VP8_STATUS_OK) return *pWhy = StatusWhy(nStatus), false;
    if (!bSameSize) return *pWhy = "the WebP's first frame is not the size it declares", false;
    return true;
}

bool Decode(const WebPDemuxer *pDemux, Picture *pPicture, std::string *pWhy) {
    uint32_t w = WebPDemuxGetI(pDemux, WEBP_FF_CANVAS_WIDTH);
    uint32_t h = WebPDemuxGetI(pDemux, WEBP_FF_CANVAS_HEIGHT);
    if (!PictureSetSize(w, h, pPicture, pWhy)) return false;
    WebPIterator it;
    if (!WebPDemuxGetFrame(pDemux, 1, &it)) return *pWhy = "the WebP holds no frame", false;
    pPicture->bgr.assign((size_t)pPicture->nStride * (size_t)pPicture->nHeight, 0);
    bool bOk = DecodeFrame(it, pPicture, pWhy);
    WebPDemuxReleaseIterator(&it);
    return bOk;
}

}  // namespace

bool DecodeWebp(const uint8_t *pData, size_t cbData, Picture *pPicture, std::string *pWhy) {
    WebPData data = {pData, cbData};
    WebPDemuxer *pDemux = WebPDemux(&data);
    if (pDemux == nullptr) return *pWhy = "the WebP file is damaged or truncated", false;
    bool bOk = Decode(pDemux, pPicture, pWhy);
    WebPDemuxDelete(pDemux);
    return bOk;
}
