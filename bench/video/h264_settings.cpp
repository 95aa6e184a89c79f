// SPDX-License-Identifier: MIT
// openh264 set up as output/video/video_h264.cpp does, with one of its own
// settings changed, on frames of BGR rows from standard input; writes the
// Annex B stream to standard output. For measure_h264.sh, which decodes it
// and weighs quality against size; not part of any test.
//   h264_settings W H QP SETTING [KBPS] < frames.bgr > out.h264
// SETTING: ours, quality-rc, bitrate-rc, own-intra, refs4, low, medium,
// aq, background.
#include <wels/codec_api.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "video_yuv.h"

namespace {

// Encodes raw BGR frames from standard input with one encoder setting varied and writes the stream
// to standard output. main fills a Run from the arguments, and ParamsFor turns it into encoder
// parameters, once for ordinary frames and, where key frames get a finer QP, once more for those.
// Each frame is converted to YUV, encoded and written before the next is read. The parameter set
// is swapped around each key frame, so the order of the calls in the loop matters.
struct Run {
    int w = 0, h = 0, nQp = 31;
    std::string sSetting;
    int nKbps = 0;
};

const int kKeyBoost = 12, kFinest = 18, kIntraPeriod = 256;

SEncParamExt ParamsFor(ISVCEncoder *pEncoder, const Run &run, int nQp) {
    SEncParamExt p;
    pEncoder->GetDefaultParams(&p);
    p.iUsageType = CAMERA_VIDEO_REAL_TIME;
    p.iPicWidth = run.w;
    p.iPicHeight = run.h;
    // One frame per 30 ms, in step with the n * 30 timestamps main gives the pictures.
    p.fMaxFrameRate = 1000.0f / 30;
    p.iRCMode = RC_OFF_MODE;
    p.bEnableFrameSkip = false;
    p.iComplexityMode = HIGH_COMPLEXITY;
    p.uiIntraPeriod = 0;
    p.eSpsPpsIdStrategy = CONSTANT_ID;
    p.iEntropyCodingModeFlag = 1;
    p.iTemporalLayerNum = p.iSpatialLayerNum = 1;
    p.bEnableDenoise = p.bEnableSceneChangeDetect = p.bUseLoadBalancing = false;
    p.bEnableFrameCroppingFlag = true;
    SSpatialLayerConfig *l = &p.sSpatialLayers[0];
    l->iVideoWidth = run.w;
    l->iVideoHeight = run.h;
    l->fFrameRate = p.fMaxFrameRate;
    l->iMaxSpatialBitrate = p.iMaxBitrate = UNSPECIFIED_BIT_RATE;
    l->uiProfileIdc = PRO_MAIN;
    l->iDLayerQp = nQp;
    // One slice per eight full macroblock rows, held to 1 to 8: height 224 gives 14 rows and 1
    // slice, height 1080 gives 67 rows and 8 slices.
    unsigned nSlices = (unsigned)std::min(8, std::max(1, run.h / 16 / 8));
    l->sSliceArgument.uiSliceMode = nSlices > 1 ? SM_FIXEDSLCNUM_SLICE : SM_SINGLE_SLICE;
    l->sSliceArgument.uiSliceNum = nSlices;
    p.iMultipleThreadIdc = (unsigned short)(nSlices > 1 ? std::min(2u, nSlices) : 1);
    // With rate control off, equal bounds pin the QP; the rate-control settings below widen them
    // again.
    p.iMinQp = p.iMaxQp = nQp;
    const std::string &s = run.sSetting;
    if (s == "quality-rc" || s == "bitrate-rc") {
        p.iRCMode = s == "quality-rc" ? RC_QUALITY_MODE : RC_BITRATE_MODE;
        p.iTargetBitrate = l->iSpatialBitrate = run.nKbps * 1000;
        p.iMinQp = kFinest;
        p.iMaxQp = 51;
    }
    if (s == "own-intra") p.uiIntraPeriod = kIntraPeriod;
    if (s == "refs4") p.iNumRefFrame = 4;
    if (s == "low") p.iComplexityMode = LOW_COMPLEXITY;
    if (s == "medium") p.iComplexityMode = MEDIUM_COMPLEXITY;
    // Assigned on every path, so whatever the defaults say, these two are on only when named.
    p.bEnableAdaptiveQuant = s == "aq";
    p.bEnableBackgroundDetection = s == "background";
    return p;
}

void Write(const SFrameBSInfo &info) {
    for (int i = 0; i < info.iLayerNum; ++i) {
        const SLayerBSInfo &layer = info.sLayerInfo[i];
        size_t cb = 0;
        // The layer's NAL units lie one after another in pBsBuf, so the sum of their lengths is
        // the number of bytes to write.
        for (int j = 0; j < layer.iNalCount; ++j) cb += (size_t)layer.pNalLengthInByte[j];
        fwrite(layer.pBsBuf, 1, cb, stdout);
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: h264_settings W H QP SETTING [KBPS] < frames.bgr > out.h264\n");
        return 2;
    }
    Run run;
    run.w = atoi(argv[1]);
    run.h = atoi(argv[2]);
    run.nQp = atoi(argv[3]);
    run.sSetting = argv[4];
    run.nKbps = argc > 5 ? atoi(argv[5]) : 0;
    bool bRc = run.sSetting == "quality-rc" || run.sSetting == "bitrate-rc";
    // Rate control picks its own QP and own-intra places its own key frames, so neither gets the
    // boosted ones.
    bool bBoost = !bRc && run.sSetting != "own-intra";
    ISVCEncoder *pEncoder = nullptr;
    if (WelsCreateSVCEncoder(&pEncoder) != 0) return 1;
    SEncParamExt frameParams = ParamsFor(pEncoder, run, run.nQp);
    // Key frames are 12 QP steps finer but not below 18: QP 31 gives 19, QP 24 gives 18.
    SEncParamExt keyParams =
        bBoost ? ParamsFor(pEncoder, run, std::max(kFinest, run.nQp - kKeyBoost)) : frameParams;
    // The first frame is a key frame, so the encoder starts on the key parameters.
    if (pEncoder->InitializeExt(&keyParams) != cmResultSuccess) return 1;
    std::vector<uint8_t> bgr((size_t)run.w * (size_t)run.h * 3);
    YuvFrame frame;
    SFrameBSInfo info;
    // A short read ends the loop, so an incomplete last frame is dropped.
    for (int n = 0; fread(bgr.data(), 1, bgr.size(), stdin) == bgr.size(); ++n) {
        YuvFromBgr(bgr.data(), run.w * 3, run.w, run.h, 2, &frame);
        SSourcePicture pic = {videoFormatI420,    {0},
                              {nullptr},          frame.nCodedWidth,
                              frame.nCodedHeight, (long long)n * 30};
        uint8_t *planes[3] = {frame.y.data(), frame.cb.data(), frame.cr.data()};
        for (int i = 0; i < 3; ++i) {
            pic.iStride[i] = i ? frame.nCodedWidth / 2 : frame.nCodedWidth;
            pic.pData[i] = planes[i];
        }
        bool bKey = bBoost && n % kIntraPeriod == 0 && n > 0;
        if (bKey) {
            pEncoder->SetOption(ENCODER_OPTION_SVC_ENCODE_PARAM_EXT, &keyParams);
            pEncoder->ForceIntraFrame(true);
        }
        if (bRc && n % kIntraPeriod == 0 && n > 0) pEncoder->ForceIntraFrame(true);
        std::memset(&info, 0, sizeof info);
        if (pEncoder->EncodeFrame(&pic, &info) != cmResultSuccess) return 1;
        // Back to the ordinary QP before the next frame is encoded; otherwise the finer key QP
        // would carry on.
        if (bKey || (bBoost && n == 0))
            pEncoder->SetOption(ENCODER_OPTION_SVC_ENCODE_PARAM_EXT, &frameParams);
        Write(info);
    }
    pEncoder->Uninitialize();
    WelsDestroySVCEncoder(pEncoder);
    return 0;
}
