// SPDX-License-Identifier: MIT
// The WebM container record: the encoder's packets go straight to the
// WebM writer.
#include <cstring>

#include "video_container.h"
#include "webm_write.h"

namespace {

// A VideoMuxer pointer of this container is only ever a WebmWriter.
WebmWriter *Of(VideoMuxer *p) { return reinterpret_cast<WebmWriter *>(p); }

// The CodecID of each codec WebM carries.
struct WebmCodecId {
    const char *pszCodec;
    const char *pszId;
};
const WebmCodecId kCodecIds[] = {{"vp9", "V_VP9"}, {"av1", "V_AV1"}};

VideoMuxer *Begin(const VideoStream &stream, std::string *pError) {
    const char *pszId = nullptr;
    for (const WebmCodecId &id : kCodecIds) {
        if (std::strcmp(id.pszCodec, stream.pCodec->pszName) == 0) pszId = id.pszId;
    }
    if (pszId == nullptr) {
        *pError = std::string("WebM holds vp9 or av1, not ") + stream.pCodec->pszName;
        return nullptr;
    }
    WebmTrack track = {pszId, stream.pCodec->pfnConfig(stream.pEncoder), stream.nShownWidth,
                       stream.nShownHeight, stream.setup.nFrameMs};
    return reinterpret_cast<VideoMuxer *>(WebmBegin(stream.pFile, track, pError));
}

bool Packet(void *pUser, const VideoPacket &packet, std::string *pError) {
    return WebmAddFrame(Of(static_cast<VideoMuxer *>(pUser)), packet.pData, packet.cb,
                        packet.nTimeMs, packet.bKey, pError);
}

bool End(VideoMuxer *p, int64_t nEndMs, std::string *pError) {
    return WebmEnd(Of(p), nEndMs, pError);
}

void Abandon(VideoMuxer *p) {
    if (p != nullptr) WebmAbandon(Of(p));
}

}  // namespace

extern const VideoContainer kWebmContainer = {OUT_WEBM, Begin, Packet, End, Abandon};
