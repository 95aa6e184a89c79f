// Lossless WebP animation assembled with libwebpmux, looping forever. Every
// tick becomes its own frame (so a still tick is still a frame): each frame
// after the first carries only the rectangle that changed, encoded
// losslessly and blended over what the last frame left.
#include <webp/encode.h>
#include <webp/mux.h>

#include <cerrno>
#include <cstring>
#include <vector>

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

struct CHANGE_RECT {
    int x, y, w, h;
};

// Bounding box of the pixels that differ, with an even origin as WebP
// frames need; an unchanged frame gets one pixel at the origin.
CHANGE_RECT ChangedRect(const WebpWriter *p, const uint8_t *pRgb) {
    if (p->previous.empty()) return {0, 0, p->nWidth, p->nHeight};
    int x0 = p->nWidth, y0 = p->nHeight, x1 = -1, y1 = -1;
    for (int y = 0; y < p->nHeight; ++y) {
        const uint8_t *a = &p->previous[(size_t)y * p->nWidth * 3];
        const uint8_t *b = pRgb + (size_t)y * p->nWidth * 3;
        for (int x = 0; x < p->nWidth; ++x) {
            if (std::memcmp(a + 3 * x, b + 3 * x, 3) == 0) continue;
            if (x < x0) x0 = x;
            if (x > x1) x1 = x;
            if (y < y0) y0 = y;
            y1 = y;
        }
    }
    if (x1 < 0) return {0, 0, 1, 1};
    x0 &= ~1;
    y0 &= ~1;
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The rectangle as RGBA: pixels that did not change are transparent, so the
// frame blends over the canvas and compresses to little more than the change.
bool Encode(WebpWriter *p, const uint8_t *pRgb, CHANGE_RECT rc, std::string *pError) {
    std::vector<uint8_t> rgba((size_t)rc.w * rc.h * 4, 0);
    for (int y = 0; y < rc.h; ++y) {
        size_t iRow = ((size_t)(rc.y + y) * p->nWidth + rc.x) * 3;
        for (int x = 0; x < rc.w; ++x) {
            const uint8_t *pNew = pRgb + iRow + 3 * x;
            bool bSame =
                !p->previous.empty() && std::memcmp(&p->previous[iRow + 3 * x], pNew, 3) == 0;
            if (bSame) continue;
            uint8_t *pOut = &rgba[((size_t)y * rc.w + x) * 4];
            std::memcpy(pOut, pNew, 3);
            pOut[3] = 255;
        }
    }
    uint8_t *pOut = nullptr;
    size_t cb = WebPEncodeLosslessRGBA(rgba.data(), rc.w, rc.h, rc.w * 4, &pOut);
    if (cb == 0) {
        *pError = "WebP encoding failed";
        return false;
    }
    p->pending.assign(pOut, pOut + cb);
    WebPFree(pOut);
    p->xPending = rc.x;
    p->yPending = rc.y;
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
    if (!Encode(p, image.pRgb, ChangedRect(p, image.pRgb), pError)) return false;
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
