// Lossless WebP animation assembled with libwebpmux, looping forever. Every
// tick becomes its own frame (so a still tick is still a frame): each frame
// after the first carries only the rectangle that changed, encoded
// losslessly and blended over what the last frame left.
#include <webp/encode.h>
#include <webp/mux.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "frame_change.h"
#include "image_write.h"

struct WebpWriter {
    WebPMux *pMux = nullptr;
    int nWidth = 0, nHeight = 0;
    std::vector<uint8_t> previous;  // the canvas after the last frame, RGB
    std::vector<uint8_t> pending;   // encoded rectangle waiting for its duration
    int xPending = 0, yPending = 0, nPendingStartMs = 0;
    bool bHavePending = false;
};

namespace {

// The changed rectangle with an even origin, as WebP frames need; an
// unchanged frame gets one pixel at the origin.
FrameRect FrameArea(const WebpWriter *p, const uint8_t *pRgb) {
    const uint8_t *pPrevious = p->previous.empty() ? nullptr : p->previous.data();
    FrameRect rc = ChangedRect(pPrevious, pRgb, p->nWidth, p->nHeight, 3);
    if (rc.Empty()) return {0, 0, 1, 1};
    rc.left &= ~1;
    rc.top &= ~1;
    return rc;
}

// The rectangle as RGBA: pixels that did not change are transparent, so the
// frame blends over the canvas and compresses to little more than the change.
bool Encode(WebpWriter *p, const uint8_t *pRgb, const FrameRect &rc, std::string *pError) {
    const int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
    std::vector<uint8_t> rgba((size_t)cx * cy * 4, 0);
    for (int y = 0; y < cy; ++y) {
        size_t iRow = ((size_t)(rc.top + y) * p->nWidth + rc.left) * 3;
        for (int x = 0; x < cx; ++x) {
            const uint8_t *pNew = pRgb + iRow + 3 * x;
            bool bSame =
                !p->previous.empty() && std::memcmp(&p->previous[iRow + 3 * x], pNew, 3) == 0;
            if (bSame) continue;
            uint8_t *pOut = &rgba[((size_t)y * cx + x) * 4];
            std::memcpy(pOut, pNew, 3);
            pOut[3] = 255;
        }
    }
    uint8_t *pOut = nullptr;
    size_t cb = WebPEncodeLosslessRGBA(rgba.data(), cx, cy, cx * 4, &pOut);
    if (cb == 0) {
        *pError = "WebP encoding failed";
        return false;
    }
    p->pending.assign(pOut, pOut + cb);
    WebPFree(pOut);
    p->xPending = rc.left;
    p->yPending = rc.top;
    return true;
}

bool PushPending(WebpWriter *p, int nEndMs, std::string *pError) {
    if (!p->bHavePending) return true;
    WebPMuxFrameInfo frame;
    std::memset(&frame, 0, sizeof frame);
    frame.bitstream.bytes = p->pending.data();
    frame.bitstream.size = p->pending.size();
    frame.x_offset = p->xPending;
    frame.y_offset = p->yPending;
    frame.duration = nEndMs - p->nPendingStartMs;
    frame.id = WEBP_CHUNK_ANMF;
    frame.dispose_method = WEBP_MUX_DISPOSE_NONE;
    frame.blend_method = WEBP_MUX_BLEND;
    if (WebPMuxPushFrame(p->pMux, &frame, 1) != WEBP_MUX_OK) {
        *pError = "WebP frame could not be added";
        return false;
    }
    p->bHavePending = false;
    return true;
}

}  // namespace

WebpWriter *WebpBegin(int w, int h, std::string *pError) {
    WebpWriter *p = new WebpWriter;
    p->nWidth = w;
    p->nHeight = h;
    p->pMux = WebPMuxNew();
    WebPMuxAnimParams params = {0xFFFFFFFFu, 0};  // white background, loop forever
    if (p->pMux == nullptr || WebPMuxSetCanvasSize(p->pMux, w, h) != WEBP_MUX_OK ||
        WebPMuxSetAnimationParams(p->pMux, &params) != WEBP_MUX_OK) {
        *pError = "WebP encoder could not start";
        WebpAbandon(p);
        return nullptr;
    }
    return p;
}

bool WebpAddFrame(WebpWriter *p, const RgbImage &image, int nStartMs, std::string *pError) {
    if (!PushPending(p, nStartMs, pError)) return false;
    if (!Encode(p, image.pRgb, FrameArea(p, image.pRgb), pError)) return false;
    p->previous.assign(image.pRgb, image.pRgb + (size_t)p->nWidth * p->nHeight * 3);
    p->nPendingStartMs = nStartMs;
    p->bHavePending = true;
    return true;
}

bool WebpEnd(WebpWriter *p, int nEndMs, FILE *pFile, std::string *pError) {
    WebPData data;
    WebPDataInit(&data);
    bool bOk = PushPending(p, nEndMs, pError);
    if (bOk && WebPMuxAssemble(p->pMux, &data) != WEBP_MUX_OK) {
        *pError = "WebP animation could not be assembled";
        bOk = false;
    }
    if (bOk && std::fwrite(data.bytes, 1, data.size, pFile) != data.size) {
        *pError = std::strerror(errno != 0 ? errno : EIO);
        bOk = false;
    }
    WebPDataClear(&data);
    WebpAbandon(p);
    return bOk;
}

void WebpAbandon(WebpWriter *p) {
    if (p->pMux != nullptr) WebPMuxDelete(p->pMux);
    delete p;
}
