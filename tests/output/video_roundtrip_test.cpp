// SPDX-License-Identifier: MIT
// Video written through the encoders and the MP4 writer, read back box by
// box and decoded by each codec library's own decoder, frame against frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "video_container.h"
#include "video_output.h"
#include "video_read.h"

namespace {

// Frames that move: smooth waves, a drifting edge and fine texture.
std::vector<uint8_t> MakeFrame(int w, int h, int nIndex, int *pnStride) {
    int nStride = (w * 3 + 3) & ~3;
    std::vector<uint8_t> bgr((size_t)nStride * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double t = nIndex * 0.3;
            double v = 0.5 + 0.4 * std::sin(x * 0.11 + t) * std::cos(y * 0.07 - t);
            uint8_t *p = &bgr[(size_t)y * nStride + 3 * x];
            p[0] = (uint8_t)(255 * v);
            p[1] = (uint8_t)((x + nIndex * 2) % 97 < 48 ? 60 : 200);
            p[2] = (uint8_t)((x * 7 + y * 13) % 64 + 100 * v);
        }
    }
    *pnStride = nStride;
    return bgr;
}

struct Written {
    std::string sBytes;
    std::vector<YuvFrame> exact;  // the frames as they went in, converted
};

Written WriteVideo(const char *pszCodec, int w, int h, int nFrames, int nQuality,
                   unsigned nBitrateKbps = 0) {
    Written out;
    char szPath[] = "/tmp/video_roundtrip_XXXXXX";
    int fd = mkstemp(szPath);
    EXPECT_GE(fd, 0);
    FILE *pFile = fdopen(fd, "w+b");
    VideoSetup setup;
    setup.nWidth = w;
    setup.nHeight = h;
    setup.nQuality = nQuality;
    setup.nBitrateKbps = nBitrateKbps;
    setup.nThreads = 2;
    std::string sError;
    VideoOutput *pVideo = VideoBegin(pFile, szPath, OUT_MP4, pszCodec, setup, nFrames, &sError);
    EXPECT_NE(pVideo, nullptr) << sError;
    for (int i = 0; pVideo && i < nFrames; ++i) {
        int nStride;
        std::vector<uint8_t> bgr = MakeFrame(w, h, i, &nStride);
        EXPECT_TRUE(VideoAddFrame(pVideo, (unsigned)i, bgr.data(), nStride, &sError)) << sError;
        YuvFrame frame;
        YuvFromBgr(bgr.data(), nStride, w, h, 2, &frame);
        out.exact.push_back(frame);
    }
    if (pVideo) {
        EXPECT_TRUE(VideoEnd(pVideo, &sError)) << sError;
    }
    std::fclose(pFile);
    std::ifstream in(szPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    out.sBytes = ss.str();
    unlink(szPath);
    return out;
}

// The lowest luma and chroma PSNR over the frames, and their sizes checked.
void Compare(const std::vector<DecodedFrame> &decoded, const Written &written, int nShownWidth,
             int nShownHeight, double *pMinLuma, double *pMinChroma) {
    *pMinLuma = *pMinChroma = 99;
    ASSERT_EQ(decoded.size(), written.exact.size());
    for (size_t i = 0; i < decoded.size(); ++i) {
        const DecodedFrame &d = decoded[i];
        const YuvFrame &e = written.exact[i];
        ASSERT_EQ(d.nWidth, nShownWidth) << "frame " << i;
        ASSERT_EQ(d.nHeight, nShownHeight) << "frame " << i;
        int w = e.nWidth, h = e.nHeight, cw = (w + 1) / 2, ch = (h + 1) / 2;
        int dcw = (d.nWidth + 1) / 2;
        *pMinLuma =
            std::min(*pMinLuma, PlanePsnr(d.y.data(), d.nWidth, e.y.data(), e.nCodedWidth, w, h));
        for (const auto &planes : {std::make_pair(&d.cb, &e.cb), std::make_pair(&d.cr, &e.cr)}) {
            *pMinChroma =
                std::min(*pMinChroma, PlanePsnr(planes.first->data(), dcw, planes.second->data(),
                                                e.nCodedWidth / 2, cw, ch));
        }
    }
}

bool Decode(const Mp4Track &track, std::vector<DecodedFrame> *pFrames, std::string *pError) {
    if (track.sEntry == "avc1") return DecodeH264(track.config, track.samples, pFrames, pError);
    return DecodeAv1(track.samples, pFrames, pError);
}

struct Case {
    const char *pszCodec;
    int w, h, nFrames;
    int nShownWidth, nShownHeight;  // H.264 4:2:0 crops in twos
};

TEST(VideoRoundTrip, FramesTimesAndColoursComeBack) {
    const Case kCases[] = {
        {"h264", 333, 201, 12, 334, 202}, {"av1", 333, 201, 12, 333, 201}, {"h264", 3, 3, 1, 4, 4},
        {"av1", 3, 3, 1, 3, 3},           {"h264", 17, 9, 2, 18, 10},      {"av1", 17, 9, 2, 17, 9},
        {"h264", 32, 32, 300, 32, 32},  // a second intra frame, at its own quantiser
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::string(c.pszCodec) + " " + std::to_string(c.w) + "x" +
                     std::to_string(c.h) + " " + std::to_string(c.nFrames));
        Written written = WriteVideo(c.pszCodec, c.w, c.h, c.nFrames, kVideoDefaultQuality);
        Mp4Track track = ReadMp4(written.sBytes);
        ASSERT_EQ(track.sTrouble, "");
        // The index before the data, so that a player starts at once.
        EXPECT_EQ(track.top, (std::vector<std::string>{"ftyp", "moov", "mdat"}));
        EXPECT_EQ(track.sEntry, FindVideoCodec(c.pszCodec)->pszFourcc);
        EXPECT_EQ(track.sConfigBox, FindVideoCodec(c.pszCodec)->pszConfigBox);
        EXPECT_EQ(track.nEntryWidth, c.nShownWidth);
        EXPECT_EQ(track.nEntryHeight, c.nShownHeight);
        EXPECT_EQ(track.tkhdWidth, c.nShownWidth);
        EXPECT_EQ(track.tkhdHeight, c.nShownHeight);
        // BT.709 primaries, transfer and matrix, limited range.
        EXPECT_EQ(std::vector<int>(track.colr, track.colr + 4), (std::vector<int>{1, 1, 1, 0}));
        // Every frame 30 ms in milliseconds, the last one too.
        EXPECT_EQ(track.nMovieTimescale, 1000u);
        EXPECT_EQ(track.nMediaTimescale, 1000u);
        EXPECT_EQ(track.durations, std::vector<uint32_t>((size_t)c.nFrames, 30));
        uint64_t nDuration = 30u * (uint64_t)c.nFrames;
        EXPECT_EQ(track.nMovieDuration, nDuration);
        EXPECT_EQ(track.nTrackDuration, nDuration);
        EXPECT_EQ(track.nMediaDuration, nDuration);
        ASSERT_EQ(track.samples.size(), (size_t)c.nFrames);
        EXPECT_TRUE(track.keys[0]);
        if (track.sEntry == "avc1") {  // an intra frame every 256, no other
            for (size_t i = 0; i < track.keys.size(); ++i)
                EXPECT_EQ(track.keys[i], i % 256 == 0) << i;
        }
        if (track.sEntry == "av01") {
            EXPECT_EQ(CheckAv1Config(track.config, c.w, c.h), "");
            // Samples begin with their frame's OBUs: no temporal delimiter (type 2).
            for (const std::string &sample : track.samples) {
                ASSERT_FALSE(sample.empty());
                EXPECT_NE(((uint8_t)sample[0] >> 3) & 0x0F, 2);
            }
        } else {
            // avcC: version 1, 4-byte lengths, one SPS whose profile and level it repeats.
            ASSERT_GT(track.config.size(), 9u);
            EXPECT_EQ(track.config[0], 1);
            EXPECT_EQ(track.config[4] & 3, 3);
            EXPECT_EQ(track.config[5] & 0x1F, 1);
            EXPECT_EQ(track.config[1], track.config[9]);   // profile_idc after the NAL header
            EXPECT_EQ(track.config[3], track.config[11]);  // level_idc
            int colour[4];
            ASSERT_TRUE(AvcColour(track.config, colour));
            EXPECT_EQ(std::vector<int>(colour, colour + 4), (std::vector<int>{1, 1, 1, 0}));
            // Chroma sited at the centre of its 2 x 2 block (type 1), both fields.
            size_t cbSps = (size_t)track.config[6] << 8 | track.config[7];
            SpsInfo sps = ReadSps(std::vector<uint8_t>(track.config.begin() + 8,
                                                       track.config.begin() + 8 + (long)cbSps));
            ASSERT_TRUE(sps.bOk);
            EXPECT_EQ(std::vector<int>(sps.chromaLoc, sps.chromaLoc + 2), (std::vector<int>{1, 1}));
        }
        std::vector<DecodedFrame> decoded;
        std::string sError;
        ASSERT_TRUE(Decode(track, &decoded, &sError)) << sError;
        double dLuma, dChroma;
        Compare(decoded, written, c.nShownWidth, c.nShownHeight, &dLuma, &dChroma);
        EXPECT_GT(dLuma, 33.0);
        EXPECT_GT(dChroma, 31.0);
    }
}

// Higher quality is closer and bigger for every codec; a bit rate is kept
// to within a factor the rate control reaches on a short run.
TEST(VideoRoundTrip, QualityAndBitrateSteerTheSize) {
    for (const char *pszCodec : {"h264", "av1"}) {
        SCOPED_TRACE(pszCodec);
        double adLuma[2];
        size_t acb[2];
        int anQuality[2] = {30, 90};
        for (int i = 0; i < 2; ++i) {
            Written written = WriteVideo(pszCodec, 96, 64, 8, anQuality[i]);
            Mp4Track track = ReadMp4(written.sBytes);
            ASSERT_EQ(track.sTrouble, "");
            std::vector<DecodedFrame> decoded;
            std::string sError;
            ASSERT_TRUE(Decode(track, &decoded, &sError)) << sError;
            double dChroma;
            Compare(decoded, written, 96, 64, &adLuma[i], &dChroma);
            acb[i] = written.sBytes.size();
        }
        EXPECT_LT(adLuma[0] + 3, adLuma[1]);
        EXPECT_LT(acb[0] * 2, acb[1]);
        // 64 frames of 30 ms at 200 kbit/s: about 48 KB of frames.
        Written rated = WriteVideo(pszCodec, 160, 112, 64, 0, 200);
        EXPECT_GT(rated.sBytes.size(), 48000u / 2);
        EXPECT_LT(rated.sBytes.size(), 48000u * 2);
    }
}

}  // namespace
