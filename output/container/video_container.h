// SPDX-License-Identifier: MIT
// Video containers behind one record each, so every codec reaches every
// container the same way: the encoder's packets go in as they come, and
// End completes the file on the FILE the output gave.
#ifndef PELLUNA_OUTPUT_VIDEO_CONTAINER_H
#define PELLUNA_OUTPUT_VIDEO_CONTAINER_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "output_kinds.h"
#include "video_encode.h"

// A container's writer state.
struct VideoMuxer;

// What a container is started with. The encoder is open, so its
// configuration record is ready.
struct VideoStream {
    FILE *pFile;        // a regular file, seekable, the caller's
    std::string sPath;  // the output's name, for a temporary beside it
    const VideoCodec *pCodec;
    const VideoEncoder *pEncoder;
    VideoSetup setup;
    unsigned nFrames;  // frames the run will give, each setup.nFrameMs long
    int nShownWidth;   // the size decoders show: the exact size, or as the
    int nShownHeight;  // codec rounds it (VideoCodec::nShowStep)
};

// One container. The functions return false (or null) with a one-line reason.
struct VideoContainer {
    RenderOutKind kind;  // OUT_MP4, OUT_WEBM
    VideoMuxer *(*pfnBegin)(const VideoStream &stream, std::string *pError);
    // Takes packets in decoding order; the signature of VIDEO_PACKET_FN with
    // the muxer as pUser, so the encoder can hand them over directly.
    VIDEO_PACKET_FN pfnPacket;
    // Completes the file: the last frame ends at nEndMs. Frees the muxer.
    bool (*pfnEnd)(VideoMuxer *pMuxer, int64_t nEndMs, std::string *pError);
    void (*pfnAbandon)(VideoMuxer *pMuxer);  // frees the muxer; null is harmless
};

// The container for an output kind, or null.
const VideoContainer *FindVideoContainer(RenderOutKind kind);

#endif  // PELLUNA_OUTPUT_VIDEO_CONTAINER_H
