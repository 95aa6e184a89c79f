// SPDX-License-Identifier: MIT
// The codec table.
#include "video_encode.h"

// Each codec's record lives in its own file.
extern const VideoCodec kVideoH264;
extern const VideoCodec kVideoVp9;
extern const VideoCodec kVideoAv1;

namespace {

const VideoCodec *const kCodecs[] = {&kVideoH264, &kVideoVp9, &kVideoAv1};

}  // namespace

const VideoCodec *FindVideoCodec(const std::string &sName) {
    for (const VideoCodec *pCodec : kCodecs) {
        if (sName == pCodec->pszName) return pCodec;
    }
    return nullptr;
}

std::string VideoCodecNames(void) {
    std::string s;
    for (const VideoCodec *pCodec : kCodecs)
        s += (s.empty() ? "" : ", ") + std::string(pCodec->pszName);
    return s;
}

bool VideoFits(const VideoCodec *pCodec, int w, int h, std::string *pError) {
    // Counted in whole 16 x 16 blocks, as the levels count them.
    long long nPixels = (long long)((w + 15) & ~15) * ((h + 15) & ~15);
    if (w <= pCodec->nMaxWidth && h <= pCodec->nMaxHeight && nPixels <= pCodec->nMaxPixels) {
        return true;
    }
    *pError = "a " + std::to_string(w) + " x " + std::to_string(h) + " picture is too large for " +
              pCodec->pszName + ": at most " + std::to_string(pCodec->nMaxWidth) + " x " +
              std::to_string(pCodec->nMaxHeight) + " and " + std::to_string(pCodec->nMaxPixels) +
              " pixels";
    return false;
}

int VideoQuantiser(int nQuality, int nWorst, int nAtDefault, int nBest) {
    int q = nQuality < 0 ? 0 : nQuality > 100 ? 100 : nQuality;
    int q0 = 0, q1 = kVideoDefaultQuality, v0 = nWorst, v1 = nAtDefault;
    if (q > kVideoDefaultQuality) {
        q0 = kVideoDefaultQuality;
        q1 = 100;
        v0 = nAtDefault;
        v1 = nBest;
    }
    // v0 + (v1 - v0) (q - q0) / (q1 - q0), rounded half away from zero.
    int nNum = (v1 - v0) * (q - q0), nDen = q1 - q0;
    return v0 + (nNum >= 0 ? (nNum + nDen / 2) / nDen : -((-nNum + nDen / 2) / nDen));
}
