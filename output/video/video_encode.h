// SPDX-License-Identifier: MIT
// Video encoders behind one record per codec, so every container reaches
// every codec the same way. Frames go in as they come; packets come out in
// decoding order, which for every codec here is also presentation order.
#ifndef PELLUNA_OUTPUT_VIDEO_ENCODE_H
#define PELLUNA_OUTPUT_VIDEO_ENCODE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "video_yuv.h"

// What an encoder is asked for.
struct VideoSetup {
    int nWidth = 0;  // the picture's exact size
    int nHeight = 0;
    int nQuality = 50;          // 0..100: higher is better and bigger
    unsigned nBitrateKbps = 0;  // a target bit rate; 0: nQuality decides
    unsigned nThreads = 1;      // at least 1
    int nFrameMs = 30;          // every frame lasts this long
};

// One coded frame, borrowed for the call it is handed to.
struct VideoPacket {
    const uint8_t *pData;
    size_t cb;
    bool bKey;        // a decoder may start here
    int64_t nTimeMs;  // when the frame is shown
};

// Takes a packet; false (with the reason) stops the encoder.
typedef bool (*VIDEO_PACKET_FN)(void *pUser, const VideoPacket &packet, std::string *pError);

// A codec's own encoder state. Each codec's functions take this pointer and
// reach their own record through EncoderState; nothing else is ever behind it.
struct VideoEncoder;

template <typename T>
T *EncoderState(VideoEncoder *p) {
    return reinterpret_cast<T *>(p);
}
template <typename T>
const T *EncoderState(const VideoEncoder *p) {
    return reinterpret_cast<const T *>(p);
}
template <typename T>
VideoEncoder *AsVideoEncoder(T *p) {
    return reinterpret_cast<VideoEncoder *>(p);
}

// One codec. The functions return false (or null) with a one-line reason.
struct VideoCodec {
    const char *pszName;       // "h264", "vp9", "av1"
    const char *pszFourcc;     // the MP4 sample entry: "avc1", "vp09", "av01"
    const char *pszConfigBox;  // the MP4 box of pfnConfig's record: "avcC", "vpcC", "av1C"
    int nAlign;                // the planes' size is a multiple of this
    int nShowStep;             // decoders show sides rounded up to this (1: exactly)
    int nMinShown;             // ... and at least this
    int nMaxWidth;             // the largest picture the codec's level allows
    int nMaxHeight;
    long long nMaxPixels;  // ... and its most pixels per frame
    VideoEncoder *(*pfnOpen)(const VideoSetup &setup, std::string *pError);
    // Codes the frame shown from nTimeMs; packets ready go to pfnPacket.
    bool (*pfnEncode)(VideoEncoder *pEncoder, const YuvFrame &frame, int64_t nTimeMs,
                      VIDEO_PACKET_FN pfnPacket, void *pUser, std::string *pError);
    // Codes what the encoder still holds; no frame may follow.
    bool (*pfnFlush)(VideoEncoder *pEncoder, VIDEO_PACKET_FN pfnPacket, void *pUser,
                     std::string *pError);
    // The codec configuration record the containers carry, ready once open:
    // an AVCDecoderConfigurationRecord (avcC) for "h264", an
    // AV1CodecConfigurationRecord (av1C, with the sequence header) for "av1",
    // empty for "vp9" (the WebM writer needs none).
    const std::vector<uint8_t> &(*pfnConfig)(const VideoEncoder *pEncoder);
    void (*pfnClose)(VideoEncoder *pEncoder);  // also after a failure; null is harmless
};

// The default of --quality for video: every codec's scale is anchored so
// that this gives about the same closeness (some 32 dB) on a typical run.
const int kVideoDefaultQuality = 60;

// A codec's quantiser for quality Q 0..100: nWorst at 0, nAtDefault at the
// default, nBest at 100, in straight lines between (rounded to nearest).
int VideoQuantiser(int nQuality, int nWorst, int nAtDefault, int nBest);

// The codec of that name, or null.
const VideoCodec *FindVideoCodec(const std::string &sName);

// The codec names, comma separated, for messages: "h264, vp9, av1".
std::string VideoCodecNames(void);

// Whether a w x h picture fits the codec's level; otherwise false with a
// message naming the limit.
bool VideoFits(const VideoCodec *pCodec, int w, int h, std::string *pError);

#endif  // PELLUNA_OUTPUT_VIDEO_ENCODE_H
