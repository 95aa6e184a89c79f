// SPDX-License-Identifier: MIT
// The WebP writer on its own: frames reach the file as they come, and the
// finished file is a valid animation of every frame.
#include <gtest/gtest.h>
#include <webp/demux.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "image_write.h"

namespace {

const int kWidth = 24, kHeight = 16;

// Frame n: a grey canvas with a small square moving along the top.
std::vector<uint8_t> Frame(int n) {
    std::vector<uint8_t> rgb((size_t)kWidth * kHeight * 3, 128);
    for (int y = 2; y < 6; ++y) {
        for (int x = n % 20; x < n % 20 + 4; ++x) {
            uint8_t *p = &rgb[((size_t)y * kWidth + x) * 3];
            p[0] = (uint8_t)(n * 40);
            p[1] = 200;
            p[2] = 30;
        }
    }
    return rgb;
}

long FileSize(FILE *pFile) {
    std::fflush(pFile);
    long nAt = std::ftell(pFile);
    std::fseek(pFile, 0, SEEK_END);
    long nSize = std::ftell(pFile);
    std::fseek(pFile, nAt, SEEK_SET);
    return nSize;
}

std::string Contents(FILE *pFile) {
    std::string s((size_t)FileSize(pFile), '\0');
    std::rewind(pFile);
    EXPECT_EQ(std::fread(&s[0], 1, s.size(), pFile), s.size());
    return s;
}

// Writes 40 frames, noting the file's size after each.
void WriteAnimation(FILE *pFile, int nQuality, unsigned nThreads, std::vector<long> *pSizes) {
    std::string sError;
    WebpWriter *pWebp = WebpBegin(pFile, kWidth, kHeight, nQuality, nThreads, &sError);
    ASSERT_NE(pWebp, nullptr) << sError;
    for (int n = 0; n < 40; ++n) {
        std::vector<uint8_t> rgb = Frame(n);
        RgbImage image = {kWidth, kHeight, rgb.data()};
        ASSERT_TRUE(WebpAddFrame(pWebp, image, n * 30, &sError)) << sError;
        pSizes->push_back(FileSize(pFile));
    }
    ASSERT_TRUE(WebpEnd(pWebp, 40 * 30, &sError)) << sError;
}

// Frames reach the file as they come: with one thread each frame but the
// newest is written by the time the next one is added, with three at least
// every third; so memory holds a batch of frames at most. The thread count
// never changes the bytes.
TEST(WebpWriter, StreamsFramesAndEndsInAValidFile) {
    std::map<int, std::string> oneThread;  // by quality
    for (auto [nQuality, nThreads] : {std::pair<int, unsigned>{-1, 1}, {80, 1}, {-1, 3}, {80, 3}}) {
        SCOPED_TRACE(std::to_string(nQuality) + " " + std::to_string(nThreads));
        FILE *pFile = std::tmpfile();
        ASSERT_NE(pFile, nullptr);
        std::vector<long> sizes;
        WriteAnimation(pFile, nQuality, nThreads, &sizes);
        for (size_t n = nThreads; n < sizes.size(); ++n) {
            EXPECT_GT(sizes[n], sizes[n - nThreads]) << n;
        }
        std::string sBytes = Contents(pFile);
        std::fclose(pFile);
        if (nThreads == 1) oneThread[nQuality] = sBytes;
        EXPECT_EQ(sBytes, oneThread[nQuality]);
        ASSERT_GT(sBytes.size(), 12u);
        uint32_t nRiff = (uint8_t)sBytes[4] | (uint8_t)sBytes[5] << 8 | (uint8_t)sBytes[6] << 16 |
                         (uint32_t)(uint8_t)sBytes[7] << 24;
        EXPECT_EQ(nRiff, sBytes.size() - 8);

        WebPData data = {(const uint8_t *)sBytes.data(), sBytes.size()};
        WebPAnimDecoderOptions options;
        WebPAnimDecoderOptionsInit(&options);
        options.color_mode = MODE_RGBA;
        WebPAnimDecoder *pDecoder = WebPAnimDecoderNew(&data, &options);
        ASSERT_NE(pDecoder, nullptr);
        WebPAnimInfo info;
        ASSERT_TRUE(WebPAnimDecoderGetInfo(pDecoder, &info));
        EXPECT_EQ(info.canvas_width, (uint32_t)kWidth);
        EXPECT_EQ(info.frame_count, 40u);
        EXPECT_EQ(info.loop_count, 0u);
        int n = 0, nTimestamp = 0;
        uint8_t *pRgba = nullptr;
        while (WebPAnimDecoderGetNext(pDecoder, &pRgba, &nTimestamp)) {
            std::vector<uint8_t> expected = Frame(n++);
            EXPECT_EQ(nTimestamp, n * 30);
            int nTotal = 0;
            for (size_t i = 0; i < (size_t)kWidth * kHeight; ++i) {
                for (int k = 0; k < 3; ++k)
                    nTotal += std::abs(pRgba[4 * i + k] - expected[3 * i + k]);
            }
            // Lossless is exact; lossy stays near on average.
            EXPECT_LE(nTotal, nQuality < 0 ? 0 : 8 * kWidth * kHeight * 3) << "frame " << n - 1;
        }
        EXPECT_EQ(n, 40);
        WebPAnimDecoderDelete(pDecoder);
    }
}

}  // namespace
