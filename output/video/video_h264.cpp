// SPDX-License-Identifier: MIT
// H.264 through libopenh264: Main profile with CABAC, a constant quantiser
// from --quality (or its rate control for --bitrate), no frame skipping, so
// every frame gives one packet. Packets are the avcC form: each NAL unit
// after its 4-byte big-endian length, parameter sets only in the record.
#include <wels/codec_api.h>

#include <algorithm>
#include <cstring>

#include "h264_sps.h"
#include "video_encode.h"

namespace {

struct H264Encoder {
    ISVCEncoder *pEncoder = nullptr;
    std::vector<uint8_t> config;  // avcC
    std::vector<uint8_t> sps, pps;
    std::vector<uint8_t> packet;  // the frame being handed over
    YuvFrame padded;              // a frame under kMinSide, grown to it
    SEncParamExt frameParams;     // the set-up of every frame ...
    SEncParamExt keyParams;       // ... and of an intra frame, at a finer quantiser
    bool bBoostKeys = false;      // whether the two differ (not with a bit rate)
    unsigned nFrame = 0;          // frames coded so far
};

// One intra frame every this many: a seek never decodes more.
const unsigned kIntraPeriod = 256;
// Intra frames are coded this much finer than the others: every later frame
// refers to them, and most of the picture (what the water leaves still)
// stays as they show it. On the embedded picture's rain 12 finer costs
// some 3 % more bytes for 1 dB more.
const int kKeyBoost = 12;
// Slices of a frame, which the threads code at once; each costs a little.
const unsigned kMaxSlices = 8;

// openh264 codes no side under one macroblock; a smaller picture is grown
// to it by repeating its edge, and cropped back.
const int kMinSide = 16;

const uint8_t kNalSps = 7;
const uint8_t kNalPps = 8;

// No frame is coded finer than this. openh264 codes a frame into a buffer
// of about the raw frame's size and, with CABAC, checks it only when the
// slice is done: a finer quantiser lets a busy picture (the rain after 500
// ticks at 0 or 1, noise below 16) code larger, and it writes past the
// buffer (valgrind sees it) or gives up with an error, leaving the encoder
// unusable. From 16 up even the worst picture, noise of the two extremes,
// is never written past it (18 keeps a margin); a frame that still does
// not fit is refused, and the run fails with its message.
const int kFinestQuantiser = 18;

// Q 0..100 to a quantiser 51..0, never finer than kFinestQuantiser; 31 at
// the default (19 for intra frames) gives some 32.3 dB on the embedded
// picture's rain.
int QuantiserOf(int nQuality) {
    return std::max(kFinestQuantiser, VideoQuantiser(nQuality, 51, 31, 0));
}

// Slices, which the threads code at once, each at least this many
// macroblock rows: a slice costs some compression at its edges.
const int kMinSliceRows = 8;

void SetColour(SSpatialLayerConfig *pLayer) {
    pLayer->bVideoSignalTypePresent = true;
    pLayer->uiVideoFormat = VF_UNDEF;
    pLayer->bFullRange = false;
    pLayer->bColorDescriptionPresent = true;
    pLayer->uiColorPrimaries = CP_BT709;
    pLayer->uiTransferCharacteristics = TRC_BT709;
    pLayer->uiColorMatrix = CM_BT709;
}

void SetParams(const VideoSetup &setup, int w, int h, SEncParamExt *p) {
    p->iUsageType = CAMERA_VIDEO_REAL_TIME;  // the only camera use this build accepts
    p->iPicWidth = w;
    p->iPicHeight = h;
    p->fMaxFrameRate = 1000.0f / (float)setup.nFrameMs;
    p->iRCMode = setup.nBitrateKbps ? RC_BITRATE_MODE : RC_OFF_MODE;
    p->iTargetBitrate = (int)std::min(setup.nBitrateKbps, 2000000u) * 1000;
    p->iMaxBitrate = UNSPECIFIED_BIT_RATE;
    p->bEnableFrameSkip = false;
    p->iComplexityMode = HIGH_COMPLEXITY;
    p->uiIntraPeriod = 0;  // intra frames are asked for, at their own quantiser
    p->eSpsPpsIdStrategy = CONSTANT_ID;
    p->iEntropyCodingModeFlag = 1;
    p->iTemporalLayerNum = 1;
    p->iSpatialLayerNum = 1;
    p->bEnableDenoise = false;
    p->bEnableSceneChangeDetect = false;
    p->bEnableFrameCroppingFlag = true;
    p->bUseLoadBalancing = false;
    SSpatialLayerConfig *pLayer = &p->sSpatialLayers[0];
    pLayer->iVideoWidth = w;
    pLayer->iVideoHeight = h;
    pLayer->fFrameRate = p->fMaxFrameRate;
    pLayer->iSpatialBitrate = p->iTargetBitrate;
    pLayer->iMaxSpatialBitrate = UNSPECIFIED_BIT_RATE;
    pLayer->uiProfileIdc = PRO_MAIN;
    pLayer->iDLayerQp = QuantiserOf(setup.nQuality);
    unsigned nRows = (unsigned)std::max(1, (h / 16) / kMinSliceRows);
    // By the size alone, so that every thread count gives the same bytes.
    unsigned nSlices = std::min(kMaxSlices, nRows);
    pLayer->sSliceArgument.uiSliceMode = nSlices > 1 ? SM_FIXEDSLCNUM_SLICE : SM_SINGLE_SLICE;
    pLayer->sSliceArgument.uiSliceNum = nSlices;
    // One thread codes several slices otherwise than two or more do (which
    // all agree): several slices always get two at least.
    unsigned nThreads = std::min(std::max(setup.nThreads, 2u), nSlices);
    p->iMultipleThreadIdc = (unsigned short)(nSlices > 1 ? nThreads : 1);
    SetColour(pLayer);
    p->iMinQp = kFinestQuantiser;  // the rate control's range
    if (setup.nBitrateKbps == 0) {
        p->iMinQp = p->iMaxQp = pLayer->iDLayerQp;
    }
}

void PutBe(std::vector<uint8_t> *p, uint32_t n, int nBytes) {
    for (int i = nBytes - 1; i >= 0; --i) p->push_back((uint8_t)(n >> (8 * i)));
}

// AVCDecoderConfigurationRecord, with the fields Main profile needs.
void BuildConfig(H264Encoder *p) {
    std::vector<uint8_t> &c = p->config;
    c = {1, p->sps[1], p->sps[2], p->sps[3], 0xFC | 3, 0xE0 | 1};
    PutBe(&c, (uint32_t)p->sps.size(), 2);
    c.insert(c.end(), p->sps.begin(), p->sps.end());
    c.push_back(1);
    PutBe(&c, (uint32_t)p->pps.size(), 2);
    c.insert(c.end(), p->pps.begin(), p->pps.end());
}

// Walks the NAL units of an encoder answer: parameter sets are kept aside
// (the first of each), every other unit joins the packet.
void TakeNals(H264Encoder *p, const SFrameBSInfo &info) {
    p->packet.clear();
    for (int nLayer = 0; nLayer < info.iLayerNum; ++nLayer) {
        const SLayerBSInfo &layer = info.sLayerInfo[nLayer];
        const uint8_t *pNal = layer.pBsBuf;
        for (int i = 0; i < layer.iNalCount; pNal += layer.pNalLengthInByte[i++]) {
            int cb = layer.pNalLengthInByte[i];
            int nStart = pNal[2] == 1 ? 3 : 4;  // the start code
            if (cb <= nStart) continue;
            const uint8_t *pBody = pNal + nStart;
            size_t cbBody = (size_t)(cb - nStart);
            uint8_t nType = pBody[0] & 0x1F;
            std::vector<uint8_t> *pSet = nType == kNalSps   ? &p->sps
                                         : nType == kNalPps ? &p->pps
                                                            : nullptr;
            if (pSet) {
                if (pSet->empty()) pSet->assign(pBody, pBody + cbBody);
                continue;
            }
            PutBe(&p->packet, (uint32_t)cbBody, 4);
            p->packet.insert(p->packet.end(), pBody, pBody + cbBody);
        }
    }
}

// The side openh264 codes and shows for a picture side.
int CodedSide(int n) { return std::max((n + 1) & ~1, kMinSide); }

void Close(VideoEncoder *pEncoder) {
    H264Encoder *p = EncoderState<H264Encoder>(pEncoder);
    if (!p) return;
    if (p->pEncoder) {
        p->pEncoder->Uninitialize();
        WelsDestroySVCEncoder(p->pEncoder);
    }
    delete p;
}

VideoEncoder *Fail(H264Encoder *p, const std::string &sWhy, std::string *pError) {
    *pError = "the H.264 encoder " + sWhy;
    Close(AsVideoEncoder(p));
    return nullptr;
}

VideoEncoder *Open(const VideoSetup &setup, std::string *pError) {
    H264Encoder *p = new H264Encoder;
    if (WelsCreateSVCEncoder(&p->pEncoder) != 0 || !p->pEncoder) {
        return Fail(p, "could not be created", pError);
    }
    int nTrace = WELS_LOG_QUIET;  // failures are reported here, once
    p->pEncoder->SetOption(ENCODER_OPTION_TRACE_LEVEL, &nTrace);
    SEncParamExt params;
    p->pEncoder->GetDefaultParams(&params);
    // The planes are even (4:2:0 H.264 crops in steps of two), so an odd
    // side shows one repeated row or column.
    SetParams(setup, CodedSide(setup.nWidth), CodedSide(setup.nHeight), &params);
    p->frameParams = p->keyParams = params;
    if (setup.nBitrateKbps == 0) {
        SSpatialLayerConfig *pKey = &p->keyParams.sSpatialLayers[0];
        pKey->iDLayerQp = std::max(kFinestQuantiser, pKey->iDLayerQp - kKeyBoost);
        p->keyParams.iMinQp = p->keyParams.iMaxQp = pKey->iDLayerQp;
        p->bBoostKeys = true;
    }
    if (p->pEncoder->InitializeExt(&p->keyParams) != cmResultSuccess) {
        return Fail(p, "refused the set-up", pError);
    }
    int nFormat = videoFormatI420;
    p->pEncoder->SetOption(ENCODER_OPTION_DATAFORMAT, &nFormat);
    SFrameBSInfo info;
    std::memset(&info, 0, sizeof info);
    if (p->pEncoder->EncodeParameterSets(&info) != cmResultSuccess) {
        return Fail(p, "gave no parameter sets", pError);
    }
    TakeNals(p, info);
    if (p->sps.size() < 4 || p->pps.empty()) return Fail(p, "gave no parameter sets", pError);
    // openh264 crops only to what it was given, the planes grown to 16 at
    // least: the cropping is set here to the picture (rounded up to even),
    // and the chroma siting, for which it has no setting, to centred: each
    // chroma sample is the mean of its 2 x 2 block.
    H264SpsFields fields;
    fields.nWidth = (setup.nWidth + 1) & ~1;
    fields.nHeight = (setup.nHeight + 1) & ~1;
    if (!H264RewriteSps(&p->sps, fields)) {
        return Fail(p, "gave a sequence parameter set that cannot be cropped", pError);
    }
    BuildConfig(p);
    return AsVideoEncoder(p);
}

// One plane of w x h grown to nw x nh, its last column and row repeated.
void GrowPlane(const std::vector<uint8_t> &from, int w, int h, int nw, int nh,
               std::vector<uint8_t> *pTo) {
    pTo->resize((size_t)nw * (size_t)nh);
    for (int y = 0; y < nh; ++y) {
        const uint8_t *pRow = &from[(size_t)std::min(y, h - 1) * (size_t)w];
        uint8_t *pOut = &(*pTo)[(size_t)y * (size_t)nw];
        std::copy(pRow, pRow + w, pOut);
        std::fill(pOut + w, pOut + nw, pRow[w - 1]);
    }
}

// The frame as openh264 takes it: at least kMinSide a side.
const YuvFrame &AtLeastMinSide(H264Encoder *p, const YuvFrame &frame) {
    int w = frame.nCodedWidth, h = frame.nCodedHeight;
    if (w >= kMinSide && h >= kMinSide) return frame;
    YuvFrame &to = p->padded;
    to.nWidth = frame.nWidth;
    to.nHeight = frame.nHeight;
    to.nCodedWidth = std::max(w, kMinSide);
    to.nCodedHeight = std::max(h, kMinSide);
    GrowPlane(frame.y, w, h, to.nCodedWidth, to.nCodedHeight, &to.y);
    GrowPlane(frame.cb, w / 2, h / 2, to.nCodedWidth / 2, to.nCodedHeight / 2, &to.cb);
    GrowPlane(frame.cr, w / 2, h / 2, to.nCodedWidth / 2, to.nCodedHeight / 2, &to.cr);
    return to;
}

// Changes the quantiser between frames (no new parameter sets: only the
// quantiser differs).
bool SetUp(H264Encoder *p, SEncParamExt *pParams) {
    return p->pEncoder->SetOption(ENCODER_OPTION_SVC_ENCODE_PARAM_EXT, pParams) == cmResultSuccess;
}

bool Encode(VideoEncoder *pEncoder, const YuvFrame &given, int64_t nTimeMs,
            VIDEO_PACKET_FN pfnPacket, void *pUser, std::string *pError) {
    H264Encoder *p = EncoderState<H264Encoder>(pEncoder);
    const YuvFrame &frame = AtLeastMinSide(p, given);
    SSourcePicture picture;
    std::memset(&picture, 0, sizeof picture);
    picture.iColorFormat = videoFormatI420;
    picture.iPicWidth = frame.nCodedWidth;
    picture.iPicHeight = frame.nCodedHeight;
    picture.iStride[0] = frame.nCodedWidth;
    picture.iStride[1] = picture.iStride[2] = frame.nCodedWidth / 2;
    picture.pData[0] = const_cast<uint8_t *>(frame.y.data());
    picture.pData[1] = const_cast<uint8_t *>(frame.cb.data());
    picture.pData[2] = const_cast<uint8_t *>(frame.cr.data());
    picture.uiTimeStamp = nTimeMs;
    SFrameBSInfo info;
    std::memset(&info, 0, sizeof info);
    bool bKey = p->nFrame++ % kIntraPeriod == 0;  // the first one opened at the key set-up
    bool bOk =
        !bKey || p->nFrame == 1 ||
        ((!p->bBoostKeys || SetUp(p, &p->keyParams)) && p->pEncoder->ForceIntraFrame(true) == 0);
    bOk = bOk && p->pEncoder->EncodeFrame(&picture, &info) == cmResultSuccess;
    bOk = bOk && (!bKey || !p->bBoostKeys || SetUp(p, &p->frameParams));
    if (!bOk) {
        *pError = "the H.264 encoder failed on the frame at " + std::to_string(nTimeMs) + " ms";
        return false;
    }
    if (info.eFrameType == videoFrameTypeSkip || info.eFrameType == videoFrameTypeInvalid) {
        return true;  // the container lets the frame before last longer
    }
    TakeNals(p, info);
    if (p->packet.empty()) return true;
    VideoPacket packet = {p->packet.data(), p->packet.size(), info.eFrameType == videoFrameTypeIDR,
                          nTimeMs};
    return pfnPacket(pUser, packet, pError);
}

// Nothing is held back: every frame comes out of its own call.
bool Flush(VideoEncoder *, VIDEO_PACKET_FN, void *, std::string *) { return true; }

const std::vector<uint8_t> &Config(const VideoEncoder *p) {
    return EncoderState<H264Encoder>(p)->config;
}

}  // namespace

// Level 5.2: at most 36864 macroblocks a frame, no side over sqrt(8 x 36864).
extern const VideoCodec kVideoH264 = {
    "h264", "avc1", "avcC",         // names
    2,      2,      2,              // planes in twos; 4:2:0 crops in twos, 2 at least
    8688,   8688,   36864LL * 256,  // the level's limits
    Open,   Encode, Flush,
    Config, Close};
