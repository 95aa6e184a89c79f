// SPDX-License-Identifier: MIT
// AV1 through libaom (good-quality use, speed 6, row-based threads): a
// constant quality level from --quality (or its rate control for
// --bitrate), the exact picture size coded directly. Packets are temporal
// units without their temporal delimiter, as MP4 and WebM carry them.
#include <aom/aom_encoder.h>
#include <aom/aomcx.h>

#include <algorithm>
#include <cstdlib>

#include "av1_config.h"
#include "video_encode.h"

namespace {

struct Av1Encoder {
    aom_codec_ctx_t codec;
    bool bOpen = false;
    int nFrameMs = 30;
    std::vector<uint8_t> config;  // av1C
    std::vector<uint8_t> packet;  // the temporal unit being handed over
};

// Speed 6 of 0..6: the fastest libaom offers for offline coding; below it
// each step costs about half again the time for a few per cent of size.
const int kCpuUsed = 6;
// Frames the encoder looks ahead (and holds): its whole memory for frames.
const unsigned kLagFrames = 19;
// One key frame at least every this many frames.
const unsigned kKeyPeriod = 256;

// Q 0..100 to the quality level 63..0 (lower is finer); 39 at the default
// gives some 32.5 dB on the embedded picture's rain.
int LevelOf(int nQuality) { return VideoQuantiser(nQuality, 63, 39, 0); }

// Tile columns (log2), each at least 256 pixels wide, at most eight, for
// the threads to share; by the width alone, so that every thread count
// gives the same bytes.
int TileColumnsLog2(int w) {
    int n = 0;
    while ((w >> (n + 1)) >= 256 && n < 3) ++n;
    return n;
}

void Close(VideoEncoder *pEncoder) {
    Av1Encoder *p = EncoderState<Av1Encoder>(pEncoder);
    if (!p) return;
    if (p->bOpen) aom_codec_destroy(&p->codec);
    delete p;
}

VideoEncoder *Fail(Av1Encoder *p, const std::string &sWhy, std::string *pError) {
    *pError = "the AV1 encoder " + sWhy;
    if (p->bOpen && aom_codec_error_detail(&p->codec)) {
        *pError += std::string(": ") + aom_codec_error_detail(&p->codec);
    }
    Close(AsVideoEncoder(p));
    return nullptr;
}

bool Control(Av1Encoder *p, int nId, int nValue) {
    return aom_codec_control(&p->codec, nId, nValue) == AOM_CODEC_OK;
}

bool SetControls(Av1Encoder *p, const VideoSetup &setup) {
    return Control(p, AOME_SET_CPUUSED, kCpuUsed) &&
           (setup.nBitrateKbps || Control(p, AOME_SET_CQ_LEVEL, LevelOf(setup.nQuality))) &&
           Control(p, AV1E_SET_ROW_MT, 1) &&
           Control(p, AV1E_SET_TILE_COLUMNS, TileColumnsLog2(setup.nWidth)) &&
           Control(p, AV1E_SET_COLOR_PRIMARIES, AOM_CICP_CP_BT_709) &&
           Control(p, AV1E_SET_TRANSFER_CHARACTERISTICS, AOM_CICP_TC_BT_709) &&
           Control(p, AV1E_SET_MATRIX_COEFFICIENTS, AOM_CICP_MC_BT_709) &&
           Control(p, AV1E_SET_COLOR_RANGE, AOM_CR_STUDIO_RANGE);
}

VideoEncoder *Open(const VideoSetup &setup, std::string *pError) {
    Av1Encoder *p = new Av1Encoder;
    p->nFrameMs = setup.nFrameMs;
    aom_codec_iface_t *pIface = aom_codec_av1_cx();
    aom_codec_enc_cfg_t cfg;
    if (aom_codec_enc_config_default(pIface, &cfg, AOM_USAGE_GOOD_QUALITY) != AOM_CODEC_OK) {
        return Fail(p, "has no default set-up", pError);
    }
    cfg.g_w = (unsigned)setup.nWidth;
    cfg.g_h = (unsigned)setup.nHeight;
    cfg.g_timebase = {1, 1000};  // milliseconds
    // One thread codes otherwise than two or more do (which all agree), so
    // two at least: every --threads gives the same bytes.
    cfg.g_threads = std::min(std::max(setup.nThreads, 2u), 64u);
    cfg.g_lag_in_frames = kLagFrames;
    cfg.g_pass = AOM_RC_ONE_PASS;
    cfg.kf_max_dist = kKeyPeriod;
    cfg.rc_end_usage = setup.nBitrateKbps ? AOM_VBR : AOM_Q;
    if (setup.nBitrateKbps) cfg.rc_target_bitrate = setup.nBitrateKbps;
    if (aom_codec_enc_init(&p->codec, pIface, &cfg, 0) != AOM_CODEC_OK) {
        return Fail(p, "refused the set-up", pError);
    }
    p->bOpen = true;
    if (!SetControls(p, setup)) return Fail(p, "refused a setting", pError);
    aom_fixed_buf_t *pHeader = aom_codec_get_global_headers(&p->codec);
    bool bConfig =
        pHeader && Av1ConfigRecord((const uint8_t *)pHeader->buf, pHeader->sz, &p->config);
    if (pHeader) {
        std::free(pHeader->buf);
        std::free(pHeader);
    }
    if (!bConfig) return Fail(p, "gave no usable sequence header", pError);
    return AsVideoEncoder(p);
}

// Hands over every packet the encoder has ready; *pbAny tells whether there was one.
bool Drain(Av1Encoder *p, VIDEO_PACKET_FN pfnPacket, void *pUser, std::string *pError,
           bool *pbAny = nullptr) {
    aom_codec_iter_t iter = nullptr;
    while (const aom_codec_cx_pkt_t *pPkt = aom_codec_get_cx_data(&p->codec, &iter)) {
        if (pPkt->kind != AOM_CODEC_CX_FRAME_PKT) continue;
        if (pbAny) *pbAny = true;
        Av1DropTemporalDelimiters((const uint8_t *)pPkt->data.frame.buf, pPkt->data.frame.sz,
                                  &p->packet);
        VideoPacket packet = {p->packet.data(), p->packet.size(),
                              (pPkt->data.frame.flags & AOM_FRAME_IS_KEY) != 0,
                              (int64_t)pPkt->data.frame.pts};
        if (!pfnPacket(pUser, packet, pError)) return false;
    }
    return true;
}

bool Encode(VideoEncoder *pEncoder, const YuvFrame &frame, int64_t nTimeMs,
            VIDEO_PACKET_FN pfnPacket, void *pUser, std::string *pError) {
    Av1Encoder *p = EncoderState<Av1Encoder>(pEncoder);
    aom_image_t image;
    // Wrapped over the luma plane, then pointed at the three planes.
    aom_img_wrap(&image, AOM_IMG_FMT_I420, (unsigned)frame.nWidth, (unsigned)frame.nHeight, 1,
                 const_cast<uint8_t *>(frame.y.data()));
    image.planes[AOM_PLANE_Y] = const_cast<uint8_t *>(frame.y.data());
    image.planes[AOM_PLANE_U] = const_cast<uint8_t *>(frame.cb.data());
    image.planes[AOM_PLANE_V] = const_cast<uint8_t *>(frame.cr.data());
    image.stride[AOM_PLANE_Y] = frame.nCodedWidth;
    image.stride[AOM_PLANE_U] = image.stride[AOM_PLANE_V] = frame.nCodedWidth / 2;
    image.cp = AOM_CICP_CP_BT_709;
    image.tc = AOM_CICP_TC_BT_709;
    image.mc = AOM_CICP_MC_BT_709;
    image.range = AOM_CR_STUDIO_RANGE;
    if (aom_codec_encode(&p->codec, &image, nTimeMs, (unsigned long)p->nFrameMs, 0) !=
        AOM_CODEC_OK) {
        *pError = "the AV1 encoder failed on the frame at " + std::to_string(nTimeMs) + " ms";
        return false;
    }
    return Drain(p, pfnPacket, pUser, pError);
}

// Asks for the frames held back until an answer has none.
bool Flush(VideoEncoder *pEncoder, VIDEO_PACKET_FN pfnPacket, void *pUser, std::string *pError) {
    Av1Encoder *p = EncoderState<Av1Encoder>(pEncoder);
    for (bool bAny = true; bAny;) {
        if (aom_codec_encode(&p->codec, nullptr, 0, 0, 0) != AOM_CODEC_OK) {
            *pError = "the AV1 encoder failed on its last frames";
            return false;
        }
        bAny = false;
        if (!Drain(p, pfnPacket, pUser, pError, &bAny)) return false;
    }
    return true;
}

const std::vector<uint8_t> &Config(const VideoEncoder *p) {
    return EncoderState<Av1Encoder>(p)->config;
}

}  // namespace

// Level 6.3's largest picture: 16384 x 8704 and 35651584 samples.
extern const VideoCodec kVideoAv1 = {"av1", "av01", "av1C",  // names
                                     2,     1,      1,  // planes in twos; any size shown exactly
                                     16384, 8704,   35651584LL,  // the level's limits
                                     Open,  Encode, Flush,      Config, Close};
