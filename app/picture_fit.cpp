// SPDX-License-Identifier: MIT
// Scaling goes through stb_image_resize (Debian's libstb): a proper
// filtered downsampler, in linear light so that dark and bright areas
// average as the eye sees them. It runs once, before the surface exists.
#include "picture_fit.h"

#include <stb_image_resize.h>

#include <cstdint>
#include <utility>

void FitSize(int w, int h, int cxMax, int cyMax, int *pw, int *ph) {
    *pw = w;
    *ph = h;
    if (cxMax <= 0 || cyMax <= 0 || (w <= cxMax && h <= cyMax)) return;
    int64_t nw, nh;
    if ((int64_t)w * cyMax <= (int64_t)h * cxMax) {
        nh = cyMax;
        nw = (int64_t)w * cyMax / h;
    } else {
        nw = cxMax;
        nh = (int64_t)h * cxMax / w;
    }
    *pw = nw < 3 ? 3 : (int)nw;
    *ph = nh < 3 ? 3 : (int)nh;
}

bool FitPicture(Picture *pPicture, int cxMax, int cyMax) {
    int w, h;
    FitSize(pPicture->nWidth, pPicture->nHeight, cxMax, cyMax, &w, &h);
    if (w == pPicture->nWidth && h == pPicture->nHeight) return true;
    Picture fitted;
    fitted.nWidth = w;
    fitted.nHeight = h;
    fitted.nStride = (w * 3 + 3) & ~3;
    fitted.bgr.assign((size_t)fitted.nStride * (size_t)h, 0);
    // Three channels and no alpha: the order (BGR here) does not matter.
    if (!stbir_resize_uint8_srgb(pPicture->bgr.data(), pPicture->nWidth, pPicture->nHeight,
                                 pPicture->nStride, fitted.bgr.data(), w, h, fitted.nStride, 3,
                                 STBIR_ALPHA_CHANNEL_NONE, 0)) {
        return false;
    }
    *pPicture = std::move(fitted);
    return true;
}
