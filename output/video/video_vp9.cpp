// SPDX-License-Identifier: MIT
// VP9 with libvpx: one pass at the good-quality deadline, in constant
// quality mode (a level from --quality) or, with a bit rate, in VBR. One
// pass because the frames stream in; the look-ahead (lag) lets the encoder
// build alternate reference frames all the same.
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <cstring>

#include "video_encode.h"

namespace {

// The encoder's state behind the record's VideoEncoder pointers.
struct Vp9Encoder {
    vpx_codec_ctx_t codec;
    vpx_image_t *pImage = nullptr;  // the frame handed to the encoder
    int nFrameMs = 30;
    std::vector<uint8_t> config;  // none: WebM needs nothing for VP9
};

// Frames the encoder looks ahead; libvpx's most, and its default.
const unsigned kLagFrames = 25;
// Speed 0 (slowest) to 5 at the good deadline: 2 keeps the quality of 1
// (within 0.02 dB on renders) in 60 to 85 % of its time; see docs/video.md.
const int kCpuUsed = 2;
// A key frame at least this often, so a player can seek (9 s).
const unsigned kKeyFrameDistance = 300;
// libvpx refuses more threads than this; with one thread it codes
// otherwise (row-based threading off), so it gets two at least and the
// bytes are the same for every --threads.
const unsigned kMostThreads = 64;
const unsigned kLeastThreads = 2;
// Tiles are at least 256 pixels wide; up to 2^6 of them.
const int kMinTileWidth = 256;
const int kMostTileLog2 = 6;
// The constant-quality level (ffmpeg's -crf for libvpx) at the default
// quality: 33.2 dB at under a quarter of the GIF's size on the embedded
// picture; 63 at quality 0, 0 at 100.
const int kLevelAtDefault = 38;

bool Fail(const std::string &sWhy, std::string *pError) {
    *pError = sWhy;
    return false;
}

bool VpxFail(vpx_codec_ctx_t *pCodec, const char *pszWhat, std::string *pError) {
    const char *pszDetail = vpx_codec_error_detail(pCodec);
    return Fail(std::string("VP9 ") + pszWhat + ": " + vpx_codec_error(pCodec) +
                    (pszDetail ? std::string(" (") + pszDetail + ")" : ""),
                pError);
}

int TileColumnsLog2(int w) {
    int n = 0;
    while (n < kMostTileLog2 && (w >> (n + 1)) >= kMinTileWidth) ++n;
    return n;
}

bool Control(Vp9Encoder *p, int nId, int nValue, std::string *pError) {
    if (vpx_codec_control_(&p->codec, nId, nValue) == VPX_CODEC_OK) return true;
    return VpxFail(&p->codec, "set-up", pError);
}

bool Configure(Vp9Encoder *p, const VideoSetup &setup, std::string *pError) {
    vpx_codec_enc_cfg_t cfg;
    if (vpx_codec_enc_config_default(vpx_codec_vp9_cx(), &cfg, 0) != VPX_CODEC_OK)
        return Fail("VP9 encoder has no default set-up", pError);
    cfg.g_w = (unsigned)setup.nWidth;
    cfg.g_h = (unsigned)setup.nHeight;
    cfg.g_timebase.num = 1;
    cfg.g_timebase.den = 1000;
    cfg.g_threads = std::min(std::max(setup.nThreads, kLeastThreads), kMostThreads);
    cfg.g_lag_in_frames = kLagFrames;
    cfg.kf_max_dist = kKeyFrameDistance;
    cfg.rc_end_usage = setup.nBitrateKbps > 0 ? VPX_VBR : VPX_Q;
    if (setup.nBitrateKbps > 0) cfg.rc_target_bitrate = setup.nBitrateKbps;
    if (vpx_codec_enc_init(&p->codec, vpx_codec_vp9_cx(), &cfg, 0) != VPX_CODEC_OK)
        return VpxFail(&p->codec, "encoder", pError);
    bool bOk = Control(p, VP8E_SET_CPUUSED, kCpuUsed, pError) &&
               Control(p, VP9E_SET_ROW_MT, 1, pError) &&
               Control(p, VP9E_SET_TILE_COLUMNS, TileColumnsLog2(setup.nWidth), pError) &&
               Control(p, VP8E_SET_ENABLEAUTOALTREF, 1, pError) &&
               Control(p, VP9E_SET_COLOR_SPACE, VPX_CS_BT_709, pError) &&
               Control(p, VP9E_SET_COLOR_RANGE, VPX_CR_STUDIO_RANGE, pError);
    if (bOk && setup.nBitrateKbps == 0) {
        bOk = Control(p, VP8E_SET_CQ_LEVEL, VideoQuantiser(setup.nQuality, 63, kLevelAtDefault, 0),
                      pError);
    }
    if (!bOk) vpx_codec_destroy(&p->codec);
    return bOk;
}

VideoEncoder *Open(const VideoSetup &setup, std::string *pError) {
    Vp9Encoder *p = new Vp9Encoder;
    p->nFrameMs = setup.nFrameMs;
    if (!Configure(p, setup, pError)) {
        delete p;
        return nullptr;
    }
    p->pImage = vpx_img_alloc(nullptr, VPX_IMG_FMT_I420, (unsigned)setup.nWidth,
                              (unsigned)setup.nHeight, 16);
    if (p->pImage == nullptr) {
        vpx_codec_destroy(&p->codec);
        delete p;
        Fail("out of memory for a VP9 frame", pError);
        return nullptr;
    }
    p->pImage->cs = VPX_CS_BT_709;
    p->pImage->range = VPX_CR_STUDIO_RANGE;
    return AsVideoEncoder(p);
}

void CopyPlane(const uint8_t *pSrc, int nSrcStride, uint8_t *pDst, int nDstStride, int w, int h) {
    for (int y = 0; y < h; ++y) {
        std::memcpy(pDst + (size_t)y * (size_t)nDstStride, pSrc + (size_t)y * (size_t)nSrcStride,
                    (size_t)w);
    }
}

// The planes as far as the encoder reads them: the exact size, its chroma
// rounded up (VP9 codes odd sizes as they are).
void Fill(vpx_image_t *pImage, const YuvFrame &frame) {
    const int w = frame.nWidth, h = frame.nHeight, wc = (w + 1) / 2, hc = (h + 1) / 2;
    const int nStride = frame.nCodedWidth;
    CopyPlane(frame.y.data(), nStride, pImage->planes[VPX_PLANE_Y], pImage->stride[VPX_PLANE_Y], w,
              h);
    CopyPlane(frame.cb.data(), nStride / 2, pImage->planes[VPX_PLANE_U],
              pImage->stride[VPX_PLANE_U], wc, hc);
    CopyPlane(frame.cr.data(), nStride / 2, pImage->planes[VPX_PLANE_V],
              pImage->stride[VPX_PLANE_V], wc, hc);
}

// Hands every packet ready to pfnPacket; *pbAny tells whether there was one.
bool Drain(Vp9Encoder *p, VIDEO_PACKET_FN pfnPacket, void *pUser, bool *pbAny,
           std::string *pError) {
    vpx_codec_iter_t iter = nullptr;
    while (const vpx_codec_cx_pkt_t *pPacket = vpx_codec_get_cx_data(&p->codec, &iter)) {
        if (pPacket->kind != VPX_CODEC_CX_FRAME_PKT) continue;
        *pbAny = true;
        VideoPacket packet = {
            static_cast<const uint8_t *>(pPacket->data.frame.buf), pPacket->data.frame.sz,
            (pPacket->data.frame.flags & VPX_FRAME_IS_KEY) != 0, (int64_t)pPacket->data.frame.pts};
        if (!pfnPacket(pUser, packet, pError)) return false;
    }
    return true;
}

// One frame in (or, with none, the end of the stream), the packets ready out.
bool Feed(Vp9Encoder *p, const vpx_image_t *pImage, int64_t nTimeMs, VIDEO_PACKET_FN pfnPacket,
          void *pUser, bool *pbAny, std::string *pError) {
    if (vpx_codec_encode(&p->codec, pImage, (vpx_codec_pts_t)nTimeMs, (unsigned long)p->nFrameMs, 0,
                         VPX_DL_GOOD_QUALITY) != VPX_CODEC_OK)
        return VpxFail(&p->codec, "encoding", pError);
    return Drain(p, pfnPacket, pUser, pbAny, pError);
}

bool Encode(VideoEncoder *pEncoder, const YuvFrame &frame, int64_t nTimeMs,
            VIDEO_PACKET_FN pfnPacket, void *pUser, std::string *pError) {
    Vp9Encoder *p = EncoderState<Vp9Encoder>(pEncoder);
    Fill(p->pImage, frame);
    bool bAny = false;
    return Feed(p, p->pImage, nTimeMs, pfnPacket, pUser, &bAny, pError);
}

// The encoder gives what its look-ahead holds a few packets per call.
bool Flush(VideoEncoder *pEncoder, VIDEO_PACKET_FN pfnPacket, void *pUser, std::string *pError) {
    for (bool bAny = true; bAny;) {
        bAny = false;
        if (!Feed(EncoderState<Vp9Encoder>(pEncoder), nullptr, 0, pfnPacket, pUser, &bAny, pError))
            return false;
    }
    return true;
}

const std::vector<uint8_t> &Config(const VideoEncoder *pEncoder) {
    return EncoderState<Vp9Encoder>(pEncoder)->config;
}

void Close(VideoEncoder *pEncoder) {
    Vp9Encoder *p = EncoderState<Vp9Encoder>(pEncoder);
    if (p == nullptr) return;
    vpx_img_free(p->pImage);
    vpx_codec_destroy(&p->codec);
    delete p;
}

}  // namespace

// Level 6.2, the highest: 16384 a side and 35,651,584 pixels.
extern const VideoCodec kVideoVp9 = {
    "vp9", "vp09", "vpcC",      // names
    2,     1,      1,           // planes in twos; odd sizes coded and shown exactly
    16384, 16384,  35651584LL,  // the level's limits
    Open,  Encode, Flush,      Config, Close};
