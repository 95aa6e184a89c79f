// SPDX-License-Identifier: MIT
// WebM video written, then read back with libwebm's parser and decoded with
// libvpx: every frame there, at its time, in its size and colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "render_tool.h"
#include "scratch_test.h"
#include "webm_read.h"
#include "video_container.h"
#include "video_encode.h"
#include "video_yuv.h"

extern const VideoCodec kVideoVp9;
extern const VideoContainer kWebmContainer;

namespace {

const int kFrameMs = 30;

// A grey ramp under a warm tint with a brighter disc moving across it:
// different in every frame, and one hue throughout, so that 4:2:0 loses
// nothing even on the smallest picture and what is lost is the codec's.
TestImage MakeFrame(int w, int h, int nFrame) {
    TestImage image;
    image.nWidth = w;
    image.nHeight = h;
    image.rgb.resize((size_t)w * (size_t)h * 3);
    int cx = (nFrame * 7) % (w + 1), cy = h / 2, r = std::max(1, h / 5);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t *p = &image.rgb[((size_t)y * (size_t)w + (size_t)x) * 3];
            bool bDisc = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
            int nGrey = 50 + 120 * (x + y) / std::max(1, w + h - 2) + (bDisc ? 40 : 0);
            p[0] = (uint8_t)(nGrey + 30);
            p[1] = (uint8_t)(nGrey + 10);
            p[2] = (uint8_t)(nGrey - 20);
        }
    }
    return image;
}

// The frame as the renderer hands it over: BGR rows padded to 4 bytes.
std::vector<uint8_t> ToBgr(const TestImage &image, int *pnStride) {
    *pnStride = (image.nWidth * 3 + 3) & ~3;
    std::vector<uint8_t> bgr((size_t)*pnStride * (size_t)image.nHeight, 0xEE);
    for (int y = 0; y < image.nHeight; ++y) {
        for (int x = 0; x < image.nWidth; ++x) {
            const uint8_t *p = &image.rgb[((size_t)y * (size_t)image.nWidth + (size_t)x) * 3];
            uint8_t *q = &bgr[(size_t)y * (size_t)*pnStride + (size_t)x * 3];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    }
    return bgr;
}

// What pelluna-render does with each frame, with the VP9 and WebM records.
struct Writer {
    VideoEncoder *pEncoder = nullptr;
    VideoMuxer *pMuxer = nullptr;
    YuvFrame yuv;
};

bool Begin(FILE *pFile, const VideoSetup &setup, unsigned nFrames, Writer *pWriter,
           std::string *pError) {
    pWriter->pEncoder = kVideoVp9.pfnOpen(setup, pError);
    if (pWriter->pEncoder == nullptr) return false;
    VideoStream stream = {};
    stream.pFile = pFile;
    stream.pCodec = &kVideoVp9;
    stream.pEncoder = pWriter->pEncoder;
    stream.setup = setup;
    stream.nFrames = nFrames;
    stream.nShownWidth = setup.nWidth;
    stream.nShownHeight = setup.nHeight;
    pWriter->pMuxer = kWebmContainer.pfnBegin(stream, pError);
    return pWriter->pMuxer != nullptr;
}

bool Add(Writer *pWriter, const TestImage &image, int64_t nMs, std::string *pError) {
    int nStride;
    std::vector<uint8_t> bgr = ToBgr(image, &nStride);
    YuvFromBgr(bgr.data(), nStride, image.nWidth, image.nHeight, kVideoVp9.nAlign, &pWriter->yuv);
    return kVideoVp9.pfnEncode(pWriter->pEncoder, pWriter->yuv, nMs, kWebmContainer.pfnPacket,
                               pWriter->pMuxer, pError);
}

bool End(Writer *pWriter, int64_t nEndMs, std::string *pError) {
    bool bOk =
        kVideoVp9.pfnFlush(pWriter->pEncoder, kWebmContainer.pfnPacket, pWriter->pMuxer, pError) &&
        kWebmContainer.pfnEnd(pWriter->pMuxer, nEndMs, pError);
    if (!bOk) kWebmContainer.pfnAbandon(pWriter->pMuxer);
    pWriter->pMuxer = nullptr;
    kVideoVp9.pfnClose(pWriter->pEncoder);
    pWriter->pEncoder = nullptr;
    return bOk;
}

void Abandon(Writer *pWriter) {
    kWebmContainer.pfnAbandon(pWriter->pMuxer);
    kVideoVp9.pfnClose(pWriter->pEncoder);
}

class WebmVideoTest : public ScratchTest {
protected:
    // Writes nFrames frames of setup's size; true when every call succeeded.
    bool Write(const std::string &sName, VideoSetup setup, int nFrames,
               std::vector<TestImage> *pFrames) {
        FILE *pFile = std::fopen((sDir + "/" + sName).c_str(), "w+b");
        if (pFile == nullptr) return false;
        std::string sError;
        Writer writer;
        bool bOk = Begin(pFile, setup, (unsigned)nFrames, &writer, &sError);
        for (int i = 0; bOk && i < nFrames; ++i) {
            pFrames->push_back(MakeFrame(setup.nWidth, setup.nHeight, i));
            bOk = Add(&writer, pFrames->back(), (int64_t)i * kFrameMs, &sError);
        }
        if (bOk) {
            bOk = End(&writer, (int64_t)nFrames * kFrameMs, &sError);
        } else {
            Abandon(&writer);
        }
        std::fclose(pFile);
        EXPECT_TRUE(bOk) << sError;
        return bOk;
    }
};

VideoSetup SetupFor(int w, int h) {
    VideoSetup setup;
    setup.nWidth = w;
    setup.nHeight = h;
    setup.nFrameMs = kFrameMs;
    return setup;
}

TEST_F(WebmVideoTest, EveryFrameComesBackAtItsTimeSizeAndColour) {
    struct Case {
        int w, h, nFrames;
        unsigned nThreads;
        double dFloor;  // dB; a 3 x 3 frame all changed gets few bits at the default quantiser
    };
    const Case kCases[] = {
        {320, 224, 12, 1, 30}, {333, 201, 5, 4, 30}, {3, 3, 4, 1, 20}, {64, 48, 1, 2, 28}};
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + ", " +
                     std::to_string(c.nFrames) + " frames");
        VideoSetup setup = SetupFor(c.w, c.h);
        setup.nThreads = c.nThreads;
        std::vector<TestImage> frames;
        ASSERT_TRUE(Write("v.webm", setup, c.nFrames, &frames));
        WebmFile file = ReadWebm(sDir + "/v.webm");
        ASSERT_TRUE(file.bParsed);
        EXPECT_EQ(file.sDocType, "webm");
        EXPECT_EQ(file.nTimecodeScale, 1000000u);
        EXPECT_EQ(file.dDuration, c.nFrames * kFrameMs);
        EXPECT_EQ(file.nTracks, 1);
        EXPECT_EQ(file.sCodecId, "V_VP9");
        EXPECT_EQ(file.nDefaultDurationNs, kFrameMs * 1000000u);
        EXPECT_EQ(file.nPixelWidth, (uint64_t)c.w);
        EXPECT_EQ(file.nPixelHeight, (uint64_t)c.h);
        EXPECT_EQ(file.nDisplayWidth, (uint64_t)c.w);
        EXPECT_EQ(file.nDisplayHeight, (uint64_t)c.h);
        // BT.709 matrix, transfer and primaries; broadcast (limited) range.
        EXPECT_EQ(file.nMatrix, 1);
        EXPECT_EQ(file.nTransfer, 1);
        EXPECT_EQ(file.nPrimaries, 1);
        EXPECT_EQ(file.nRange, 1);
        // Chroma sited "half" both ways: each sample is its 2 x 2 block's mean.
        EXPECT_EQ(file.nSitingHorz, 2);
        EXPECT_EQ(file.nSitingVert, 2);
        ASSERT_EQ(file.frames.size(), (size_t)c.nFrames);
        for (int i = 0; i < c.nFrames; ++i) {
            const WebmFrame &frame = file.frames[(size_t)i];
            EXPECT_EQ(frame.nMs, i * kFrameMs) << "frame " << i;
            // Only the last says how long it lasts, and it lasts a frame.
            EXPECT_EQ(frame.bInGroup, i + 1 == c.nFrames) << "frame " << i;
            if (frame.bInGroup) {
                EXPECT_EQ(frame.nDurationMs, kFrameMs);
            }
        }
        EXPECT_TRUE(file.frames[0].bKey);
        ASSERT_FALSE(file.cueTimes.empty());
        EXPECT_EQ(file.cueTimes[0], 0u);
        EXPECT_EQ(file.cueKeyFrameAt, std::vector<uint64_t>(file.cueTimes.size(), 1));

        DecodedVideo video = DecodeWebm(file);
        ASSERT_TRUE(video.bOk) << video.sError;
        ASSERT_EQ(video.frames.size(), (size_t)c.nFrames);
        EXPECT_TRUE(video.bBt709);
        EXPECT_TRUE(video.bStudio);
        for (int i = 0; i < c.nFrames; ++i) {
            ASSERT_EQ(video.frames[(size_t)i].nWidth, c.w);
            ASSERT_EQ(video.frames[(size_t)i].nHeight, c.h);
            EXPECT_GT(Psnr(video.frames[(size_t)i], frames[(size_t)i]), c.dFloor) << "frame " << i;
        }
    }
}

// Higher quality, or a higher bit rate, buys a bigger and closer file.
TEST_F(WebmVideoTest, QualityAndBitrateOrderSizeAndFidelity) {
    struct Case {
        const char *pszName;
        int nQuality;
        unsigned nKbps;
    };
    const Case kCases[] = {{"q10.webm", 10, 0},
                           {"q50.webm", 50, 0},
                           {"q90.webm", 90, 0},
                           {"k50.webm", 50, 50},
                           {"k400.webm", 50, 400}};
    std::vector<size_t> sizes;
    std::vector<double> psnrs;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        VideoSetup setup = SetupFor(160, 112);
        setup.nQuality = c.nQuality;
        setup.nBitrateKbps = c.nKbps;
        std::vector<TestImage> frames;
        ASSERT_TRUE(Write(c.pszName, setup, 10, &frames));
        DecodedVideo video = DecodeWebm(ReadWebm(sDir + "/" + c.pszName));
        ASSERT_TRUE(video.bOk) << video.sError;
        ASSERT_EQ(video.frames.size(), frames.size());
        double dSum = 0;
        for (size_t i = 0; i < frames.size(); ++i) dSum += Psnr(video.frames[i], frames[i]);
        sizes.push_back(ReadFileBytes(sDir + "/" + c.pszName).size());
        psnrs.push_back(dSum / (double)frames.size());
    }
    EXPECT_LT(sizes[0], sizes[1]);
    EXPECT_LT(sizes[1], sizes[2]);
    EXPECT_LT(psnrs[0], psnrs[1]);
    EXPECT_LT(psnrs[1], psnrs[2]);
    EXPECT_LT(sizes[3], sizes[4]);
    EXPECT_LT(psnrs[3], psnrs[4]);
}

// A full disk is an error with its reason, never a short file called done.
TEST_F(WebmVideoTest, FullDiskIsReported) {
    FILE *pFile = std::fopen("/dev/full", "wb");
    if (pFile == nullptr) GTEST_SKIP() << "no /dev/full";
    std::setvbuf(pFile, nullptr, _IONBF, 0);
    std::string sError;
    Writer writer;
    EXPECT_FALSE(Begin(pFile, SetupFor(16, 16), 1, &writer, &sError));
    EXPECT_NE(sError.find("No space left"), std::string::npos) << sError;
    Abandon(&writer);
    std::fclose(pFile);
}

}  // namespace
