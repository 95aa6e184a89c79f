// SPDX-License-Identifier: MIT
// Reading back what the video writers wrote: the MP4 box tree and sample
// tables, and the frames decoded by each codec library's own decoder.
#ifndef PELLUNA_TESTS_RENDER_VIDEO_READ_H
#define PELLUNA_TESTS_RENDER_VIDEO_READ_H

#include <cstdint>
#include <string>
#include <vector>

// One MP4 video track as its boxes describe it. Empty sTrouble: all read.
struct Mp4Track {
    std::string sTrouble;          // the first thing that did not parse
    std::vector<std::string> top;  // top-level box types in file order
    std::string sEntry;            // sample entry: "avc1", "av01"
    std::string sConfigBox;        // "avcC", "av1C"
    std::vector<uint8_t> config;   // its record
    int nEntryWidth = 0, nEntryHeight = 0;
    double tkhdWidth = 0, tkhdHeight = 0;
    int colr[4] = {-1, -1, -1, -1};  // primaries, transfer, matrix, full range
    uint32_t nMovieTimescale = 0, nMediaTimescale = 0;
    uint64_t nMovieDuration = 0, nTrackDuration = 0, nMediaDuration = 0;
    std::vector<uint32_t> durations;   // per sample, from stts
    std::vector<bool> keys;            // per sample, from stss
    std::vector<std::string> samples;  // the sample bytes, found through stsc/stsz/stco
};

Mp4Track ReadMp4(const std::string &sBytes);

// A decoded picture in 4:2:0 planes, each tightly packed.
struct DecodedFrame {
    int nWidth = 0, nHeight = 0;
    std::vector<uint8_t> y, cb, cr;  // chroma (w + 1) / 2 x (h + 1) / 2
};

// Decodes every sample with libopenh264 (avcC record and length-prefixed
// NAL units) or dav1d (AV1 temporal units). False with a reason in *pError
// on any decoder error; frames come in presentation order.
bool DecodeH264(const std::vector<uint8_t> &avcC, const std::vector<std::string> &samples,
                std::vector<DecodedFrame> *pFrames, std::string *pError);
bool DecodeAv1(const std::vector<std::string> &samples, std::vector<DecodedFrame> *pFrames,
               std::string *pError);

// What an av1C record says, checked against its own sequence header as
// dav1d reads it: empty when they agree and the header signals 8-bit
// 4:2:0 BT.709 in limited range at w x h; otherwise the first difference.
std::string CheckAv1Config(const std::vector<uint8_t> &av1C, int w, int h);

// What an SPS NAL unit (header byte first) says, as far as the writers
// set it; bOk false when it cannot be read to its stop bit (a profile with
// chroma fields, HRD parameters, a cut unit, bits after the stop bit).
struct SpsInfo {
    bool bOk = false;
    long long nWidthMbs = 0, nHeightMbs = 0;
    long long crop[4] = {0, 0, 0, 0};  // left, right, top, bottom, in twos
    int colour[4] = {-1, -1, -1, -1};  // primaries, transfer, matrix, full range
    int chromaLoc[2] = {-1, -1};       // top and bottom field; -1: not given (0)
};
SpsInfo ReadSps(const std::vector<uint8_t> &nal);

// The colour an avcC record's SPS signals in its VUI: primaries, transfer,
// matrix and full range, or -1 each where it says nothing; false when the
// SPS cannot be read (a profile with chroma fields, a cut record).
bool AvcColour(const std::vector<uint8_t> &avcC, int colour[4]);

// PSNR over one plane of w x h (strides wa and wb); 99 when equal.
double PlanePsnr(const uint8_t *pa, int wa, const uint8_t *pb, int wb, int w, int h);

#endif  // PELLUNA_TESTS_RENDER_VIDEO_READ_H
