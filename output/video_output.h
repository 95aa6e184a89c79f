// SPDX-License-Identifier: MIT
// A video output: frames converted to Y'CbCr, encoded as they come and
// their packets handed to the container, so memory stays bounded by the
// encoder's own look-ahead whatever the tick count.
#ifndef PELLUNA_OUTPUT_VIDEO_OUTPUT_H
#define PELLUNA_OUTPUT_VIDEO_OUTPUT_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "output_kinds.h"
#include "video_encode.h"

struct VideoOutput;

// Whether the codec can code a w x h picture: false with a message naming
// its limit (or the codec as unknown).
bool VideoCheckSize(const std::string &sCodec, int w, int h, std::string *pError);

// Opens the encoder and starts the container on pFile (the caller's, open
// on a temporary beside sPath).
VideoOutput *VideoBegin(FILE *pFile, const std::string &sPath, RenderOutKind kind,
                        const std::string &sCodec, const VideoSetup &setup, unsigned nFrames,
                        std::string *pError);
// Encodes frame nIndex (0, 1, ...): w x h BGR rows, nStride bytes apart.
bool VideoAddFrame(VideoOutput *pVideo, unsigned nIndex, const uint8_t *pBgr, int nStride,
                   std::string *pError);
// Flushes the encoder and completes the container; frees everything.
bool VideoEnd(VideoOutput *pVideo, std::string *pError);
// Frees everything; what was written stays unfinished. Null is harmless.
void VideoAbandon(VideoOutput *pVideo);

#endif  // PELLUNA_OUTPUT_VIDEO_OUTPUT_H
