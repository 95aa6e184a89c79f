// SPDX-License-Identifier: MIT
// Every codec in every container over more than two key-frame intervals at
// the qualities where the scales bend or end: each file written, read back
// and decoded whole. The picture is faint noise under a moving square: at
// the finest quantisers an intra frame of it codes larger than the raw
// frame, as the rain does after a few hundred ticks.
#include <gtest/gtest.h>

#include <cstdio>

#include "render_tool.h"
#include "scratch_test.h"
#include "video_container.h"
#include "video_output.h"
#include "video_read.h"
#include "webm_read.h"

namespace {

const int kWidth = 64, kHeight = 48;

TestImage MakeFrame(const TestImage &noise, int nFrame) {
    TestImage image = noise;
    for (uint8_t &b : image.rgb) b = (uint8_t)(64 + b / 2);
    int x0 = (nFrame * 3) % (kWidth - 16), y0 = kHeight / 4;
    for (int y = y0; y < y0 + 16; ++y) {
        for (int x = x0; x < x0 + 16; ++x) {
            uint8_t *p = &image.rgb[((size_t)y * kWidth + (size_t)x) * 3];
            p[0] = 230;
            p[1] = 200;
            p[2] = 40;
        }
    }
    return image;
}

std::vector<uint8_t> ToBgr(const TestImage &image, int *pnStride) {
    *pnStride = image.nWidth * 3;
    std::vector<uint8_t> bgr(image.rgb);
    for (size_t i = 0; i < bgr.size(); i += 3) std::swap(bgr[i], bgr[i + 2]);
    return bgr;
}

struct Decoded {
    size_t nFrames = 0;
    size_t nKeys = 0;
    double dMeanPsnr = 0;  // of luma (MP4) or of RGB (WebM), against the frames given
};

// One encoder, its packets to a muxer per container it goes in.
struct Fanout {
    std::vector<const VideoContainer *> containers;
    std::vector<VideoMuxer *> muxers;
};

bool ToAll(void *pUser, const VideoPacket &packet, std::string *pError) {
    Fanout *p = static_cast<Fanout *>(pUser);
    for (size_t i = 0; i < p->muxers.size(); ++i) {
        if (!p->containers[i]->pfnPacket(p->muxers[i], packet, pError)) return false;
    }
    return true;
}

class VideoQualityTest : public ScratchTest {
protected:
    // Codes nFrames frames at nQuality into one file per kind (sDir/qQ.N);
    // false with the reason when a call fails.
    bool Write(const VideoCodec *pCodec, const std::vector<RenderOutKind> &kinds, int nQuality,
               int nFrames, std::vector<TestImage> *pFrames, std::string *pError) {
        VideoSetup setup;
        setup.nWidth = kWidth;
        setup.nHeight = kHeight;
        setup.nQuality = nQuality;
        setup.nThreads = 2;
        VideoEncoder *pEncoder = pCodec->pfnOpen(setup, pError);
        if (!pEncoder) return false;
        Fanout fanout;
        std::vector<FILE *> files;
        bool bOk = true;
        for (RenderOutKind kind : kinds) {
            std::string sPath = FileFor(nQuality, kind);
            files.push_back(std::fopen(sPath.c_str(), "w+b"));
            VideoStream stream = {files.back(),      sPath,  pCodec, pEncoder, setup,
                                  (unsigned)nFrames, kWidth, kHeight};
            fanout.containers.push_back(FindVideoContainer(kind));
            fanout.muxers.push_back(
                files.back() ? fanout.containers.back()->pfnBegin(stream, pError) : nullptr);
            bOk = bOk && fanout.muxers.back();
        }
        TestImage noise = MakeTexture(kWidth, kHeight, 27);
        YuvFrame yuv;
        for (int i = 0; bOk && i < nFrames; ++i) {
            pFrames->push_back(MakeFrame(noise, i));
            int nStride;
            std::vector<uint8_t> bgr = ToBgr(pFrames->back(), &nStride);
            YuvFromBgr(bgr.data(), nStride, kWidth, kHeight, pCodec->nAlign, &yuv);
            bOk = pCodec->pfnEncode(pEncoder, yuv, (int64_t)i * setup.nFrameMs, ToAll, &fanout,
                                    pError);
        }
        bOk = bOk && pCodec->pfnFlush(pEncoder, ToAll, &fanout, pError);
        for (size_t i = 0; i < kinds.size(); ++i) {
            if (bOk) {
                bOk = fanout.containers[i]->pfnEnd(fanout.muxers[i],
                                                   (int64_t)nFrames * setup.nFrameMs, pError);
            } else {
                fanout.containers[i]->pfnAbandon(fanout.muxers[i]);
            }
            if (files[i]) std::fclose(files[i]);
        }
        pCodec->pfnClose(pEncoder);
        return bOk;
    }

    std::string FileFor(int nQuality, RenderOutKind kind) const {
        return sDir + "/q" + std::to_string(nQuality) + (kind == OUT_MP4 ? ".mp4" : ".webm");
    }

    // Every quality of the codec in each of its containers: written in full,
    // read back with every frame and a key frame per interval at least.
    void CheckEveryQuality(const char *pszCodec, const std::vector<RenderOutKind> &kinds,
                           int nFrames);
};

Decoded ReadBackMp4(const std::string &sPath, const std::vector<TestImage> &frames) {
    Decoded out;
    Mp4Track track = ReadMp4(ReadFileBytes(sPath));
    EXPECT_EQ(track.sTrouble, "");
    std::vector<DecodedFrame> decoded;
    std::string sError;
    bool bOk = track.sEntry == "avc1" ? DecodeH264(track.config, track.samples, &decoded, &sError)
                                      : DecodeAv1(track.samples, &decoded, &sError);
    EXPECT_TRUE(bOk) << sError;
    out.nFrames = decoded.size();
    for (bool bKey : track.keys) out.nKeys += bKey;
    for (size_t i = 0; i < decoded.size() && i < frames.size(); ++i) {
        int nStride;
        std::vector<uint8_t> bgr = ToBgr(frames[i], &nStride);
        YuvFrame exact;
        YuvFromBgr(bgr.data(), nStride, kWidth, kHeight, 2, &exact);
        out.dMeanPsnr += PlanePsnr(decoded[i].y.data(), decoded[i].nWidth, exact.y.data(),
                                   exact.nCodedWidth, kWidth, kHeight) /
                         (double)frames.size();
    }
    return out;
}

Decoded ReadBackWebm(const std::string &sPath, const std::vector<TestImage> &frames) {
    Decoded out;
    WebmFile file = ReadWebm(sPath);
    EXPECT_TRUE(file.bParsed);
    for (const WebmFrame &frame : file.frames) out.nKeys += frame.bKey;
    DecodedVideo video = DecodeWebm(file);
    EXPECT_TRUE(video.bOk) << video.sError;
    out.nFrames = video.frames.size();
    for (size_t i = 0; i < video.frames.size() && i < frames.size(); ++i)
        out.dMeanPsnr += Psnr(video.frames[i], frames[i]) / (double)frames.size();
    return out;
}

void VideoQualityTest::CheckEveryQuality(const char *pszCodec,
                                         const std::vector<RenderOutKind> &kinds, int nFrames) {
    const int kQualities[] = {0, 60, 82, 83, 84, 90, 100};
    std::vector<std::vector<double>> psnrs(kinds.size());
    for (int nQuality : kQualities) {
        SCOPED_TRACE(std::string(pszCodec) + " at quality " + std::to_string(nQuality));
        std::vector<TestImage> frames;
        std::string sError;
        ASSERT_TRUE(Write(FindVideoCodec(pszCodec), kinds, nQuality, nFrames, &frames, &sError))
            << sError;
        for (size_t i = 0; i < kinds.size(); ++i) {
            std::string sPath = FileFor(nQuality, kinds[i]);
            Decoded decoded =
                kinds[i] == OUT_MP4 ? ReadBackMp4(sPath, frames) : ReadBackWebm(sPath, frames);
            EXPECT_EQ(decoded.nFrames, (size_t)nFrames) << sPath;
            EXPECT_GE(decoded.nKeys, 3u) << sPath;  // the first and one per interval at least
            psnrs[i].push_back(decoded.dMeanPsnr);
        }
    }
    for (const std::vector<double> &psnr : psnrs) {  // the ends and the default in order
        EXPECT_LT(psnr[0], psnr[1]);
        EXPECT_LT(psnr[1], psnr[6]);
    }
}

// Two key-frame intervals and one frame each: 256 frames for H.264 and AV1,
// 300 for VP9.
TEST_F(VideoQualityTest, H264) { CheckEveryQuality("h264", {OUT_MP4}, 513); }
TEST_F(VideoQualityTest, Vp9) { CheckEveryQuality("vp9", {OUT_WEBM}, 601); }
TEST_F(VideoQualityTest, Av1) { CheckEveryQuality("av1", {OUT_MP4, OUT_WEBM}, 513); }

}  // namespace
