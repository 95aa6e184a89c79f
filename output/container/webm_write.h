// SPDX-License-Identifier: MIT
// WebM (Matroska) files streamed as the encoder's packets come: one video
// track, millisecond timestamps, the BT.709 limited-range Colour element.
// Debian's libwebm ships its parser's headers but not its muxer's, so the
// few elements a player needs are written here.
#ifndef PELLUNA_OUTPUT_WEBM_WRITE_H
#define PELLUNA_OUTPUT_WEBM_WRITE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The track as the container describes it.
struct WebmTrack {
    const char *pszCodecId;             // "V_VP9", "V_AV1"
    std::vector<uint8_t> codecPrivate;  // av1C for AV1; empty for VP9
    int nWidth;                         // shown size, exactly
    int nHeight;
    int nFrameMs;  // every frame's duration
};

struct WebmWriter;

// Starts the file on pFile (which stays the caller's and must be a regular
// file: sizes, the duration and the index are completed at the end).
WebmWriter *WebmBegin(FILE *pFile, const WebmTrack &track, std::string *pError);
// Appends a frame shown from nMs on; timestamps must rise. bKey: a random
// access point.
bool WebmAddFrame(WebmWriter *pWebm, const uint8_t *pData, size_t cb, int64_t nMs, bool bKey,
                  std::string *pError);
// Writes what is held, the last frame lasting its nFrameMs, the index and
// the duration nEndMs, and frees the writer.
bool WebmEnd(WebmWriter *pWebm, int64_t nEndMs, std::string *pError);
// Frees the writer; what it wrote stays unfinished.
void WebmAbandon(WebmWriter *pWebm);

#endif  // PELLUNA_OUTPUT_WEBM_WRITE_H
