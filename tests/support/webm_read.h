// SPDX-License-Identifier: MIT
// Reading back a WebM file for the tests: its structure through libwebm's
// parser, its frames through the codec's own decoder.
#ifndef PELLUNA_TESTS_RENDER_WEBM_READ_H
#define PELLUNA_TESTS_RENDER_WEBM_READ_H

#include <cstdint>
#include <string>
#include <vector>

#include "render_tool.h"

// One frame as the file stores it.
struct WebmFrame {
    int64_t nMs = 0;  // Cluster time plus block time
    bool bKey = false;
    bool bInGroup = false;     // in a BlockGroup rather than a SimpleBlock
    int64_t nDurationMs = -1;  // the BlockGroup's duration, if given
    std::vector<uint8_t> data;
};

// What a player reads from the file.
struct WebmFile {
    bool bParsed = false;  // the whole file parsed without an error
    std::string sDocType;
    uint64_t nTimecodeScale = 0;
    double dDuration = -1;  // in TimecodeScale units
    int nTracks = 0;
    std::string sCodecId;
    std::vector<uint8_t> codecPrivate;
    uint64_t nDefaultDurationNs = 0;
    uint64_t nPixelWidth = 0, nPixelHeight = 0;
    uint64_t nDisplayWidth = 0, nDisplayHeight = 0;
    // Colour: matrix, range, transfer, primaries (H.273 / Matroska codes).
    int nMatrix = -1, nRange = -1, nTransfer = -1, nPrimaries = -1;
    int nSitingHorz = -1, nSitingVert = -1;  // chroma siting; -1: not given
    std::vector<WebmFrame> frames;
    std::vector<uint64_t> cueTimes;       // one per CuePoint
    std::vector<uint64_t> cueKeyFrameAt;  // whether each cue's Cluster starts with a key
    uint64_t nSegmentDataStart = 0;
};

WebmFile ReadWebm(const std::string &sPath);

// Decoded frames of the track as RGB (BT.709, limited range): VP9 with
// libvpx, AV1 with dav1d. For VP9, also what the bitstream says of its
// colour. bOk false on any decoder error.
struct DecodedVideo {
    bool bOk = false;
    std::string sError;
    std::vector<TestImage> frames;
    bool bBt709 = false;   // VP9: every frame says BT.709
    bool bStudio = false;  // VP9: every frame says limited range
};
DecodedVideo DecodeWebm(const WebmFile &file);

#endif  // PELLUNA_TESTS_RENDER_WEBM_READ_H
