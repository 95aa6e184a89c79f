// SPDX-License-Identifier: MIT
// pelluna-render --out NAME.mp4 end to end: the video holds the exact
// frames of --out DIR/ as closely as the codec allows, at their times, and
// every failure is named, with its exit code and nothing left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render_tool.h"
#include "scratch_test.h"
#include "video_read.h"
#include "video_yuv.h"

namespace {

class VideoCli : public ScratchTest {};

// The exact frame as the encoder saw it: RGB rows back to BGR, converted.
YuvFrame Exact(const TestImage &image) {
    std::vector<uint8_t> bgr(image.rgb.size());
    for (size_t i = 0; i < bgr.size(); i += 3) {
        bgr[i] = image.rgb[i + 2];
        bgr[i + 1] = image.rgb[i + 1];
        bgr[i + 2] = image.rgb[i];
    }
    YuvFrame frame;
    YuvFromBgr(bgr.data(), image.nWidth * 3, image.nWidth, image.nHeight, 2, &frame);
    return frame;
}

const std::vector<std::string> kRun = {"--ticks",  "20",      "--click",
                                       "2:100,80", "--click", "9:220,150"};

TEST_F(VideoCli, VideoHoldsTheExactFramesAtTheirTimes) {
    std::vector<std::string> frames = kRun;
    frames.insert(frames.end(), {"--out", Path("frames/")});
    ToolRun run = RunTool(frames);
    ASSERT_EQ(run.nExitCode, 0) << run.sErr;
    for (const char *pszCodec : {"h264", "av1"}) {
        SCOPED_TRACE(pszCodec);
        std::vector<std::string> args = kRun;
        args.insert(args.end(), {"--codec", pszCodec, "--out", Path("ripple.mp4")});
        run = RunTool(args);
        ASSERT_EQ(run.nExitCode, 0) << run.sErr;
        EXPECT_EQ(run.sErr, "");
        Mp4Track track = ReadMp4(ReadFileBytes(Path("ripple.mp4")));
        ASSERT_EQ(track.sTrouble, "");
        EXPECT_EQ(track.durations, std::vector<uint32_t>(21, 30));
        EXPECT_EQ(track.nMovieDuration, 21u * 30);
        std::vector<DecodedFrame> decoded;
        std::string sError;
        bool bOk = track.sEntry == "avc1"
                       ? DecodeH264(track.config, track.samples, &decoded, &sError)
                       : DecodeAv1(track.samples, &decoded, &sError);
        ASSERT_TRUE(bOk) << sError;
        ASSERT_EQ(decoded.size(), 21u);
        double dWorst = 99, dSum = 0;
        for (unsigned i = 0; i < decoded.size(); ++i) {
            char szName[32];
            std::snprintf(szName, sizeof szName, "frames/frame-%05u.png", i);
            YuvFrame exact = Exact(ReadPng(Path(szName)));
            ASSERT_EQ(decoded[i].nWidth, 320);
            ASSERT_EQ(decoded[i].nHeight, 224);
            double d =
                PlanePsnr(decoded[i].y.data(), 320, exact.y.data(), exact.nCodedWidth, 320, 224);
            dWorst = std::min(dWorst, d);
            dSum += d;
        }
        // At the default quality; a frame out of place or a plane swapped
        // falls far below.
        EXPECT_GT(dSum / 21, 33.0);
        EXPECT_GT(dWorst, 31.0);
    }
}

// The encoders' threads share slices (H.264) or tiles (AV1) laid out by
// the picture's size alone, so any count gives the same file.
TEST_F(VideoCli, EveryThreadCountGivesTheSameBytes) {
    WritePpm(Path("big.ppm"), MakeTexture(520, 272, 9));  // two slices, two tiles
    for (const char *pszCodec : {"h264", "av1"}) {
        SCOPED_TRACE(pszCodec);
        std::string sFirst;
        for (const char *pszThreads : {"1", "3"}) {
            ToolRun run =
                RunTool({"--picture", Path("big.ppm"), "--ticks", "3", "--click", "1:260,130",
                         "--threads", pszThreads, "--codec", pszCodec, "--out", Path("t.mp4")});
            ASSERT_EQ(run.nExitCode, 0) << run.sErr;
            std::string sBytes = ReadFileBytes(Path("t.mp4"));
            ASSERT_GT(sBytes.size(), 1000u);
            if (sFirst.empty()) sFirst = sBytes;
            EXPECT_TRUE(sBytes == sFirst) << pszThreads << " threads";
        }
    }
}

struct ErrorCase {
    const char *pszWhat;
    std::vector<std::string> args;  // "@" starts a path in the scratch directory
    int nExitCode;
    const char *pszMessage;
};

TEST_F(VideoCli, ErrorsNameTheirCauseAndLeaveNothing) {
    TestImage wide = MakeTexture(8700, 16, 3);
    WritePpm(Path("wide.ppm"), wide);
    const ErrorCase kCases[] = {
        {"unknown ending", {"--out", "@a.mkv"}, 2, ".png, .gif, .webp, .mp4, .webm or /"},
        {"unknown codec", {"--codec", "hevc", "--out", "@a.mp4"}, 2, "h264, vp9 or av1"},
        {"codec the container lacks", {"--codec", "vp9", "--out", "@a.mp4"}, 2, "h264 or av1"},
        {"too wide for H.264",
         {"--picture", "@wide.ppm", "--out", "@a.mp4"},
         2,
         "too large for h264: at most 8688 x 8688"},
        {"a file in the way of a folder", {"--out", "@wide.ppm/a.mp4"}, 1, "Not a directory"},
    };
    std::vector<std::string> before = ListDir(sDir);
    for (const ErrorCase &c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        std::vector<std::string> args = {"--ticks", "2"};
        for (const std::string &s : c.args) args.push_back(s[0] == '@' ? Path(s.substr(1)) : s);
        ToolRun run = RunTool(args);
        EXPECT_EQ(run.nExitCode, c.nExitCode);
        EXPECT_NE(run.sErr.find(c.pszMessage), std::string::npos) << run.sErr;
        EXPECT_EQ(ListDir(sDir), before);
    }
}

// A full disk, as a file size limit makes it: while the frames are coded,
// and while the finished file is put together (the frames fit under the
// limit, the index and the frames after it do not).
TEST_F(VideoCli, FullDiskExitsOneWithNoTemporaryLeft) {
    WritePpm(Path("small.ppm"), MakeTexture(64, 48, 5));
    std::vector<std::string> args = {"--picture", Path("small.ppm"), "--ticks",
                                     "600",       "--out",           Path("x.mp4")};
    ToolRun run = RunTool(args);
    ASSERT_EQ(run.nExitCode, 0) << run.sErr;
    // 601 frames give an index of some 3 KiB: the frames alone fit 1 KiB below the file.
    size_t cbFile = ReadFileBytes(Path("x.mp4")).size();
    WriteFileBytes(Path("x.mp4"), "");
    std::string sExe = std::string("'") + PELLUNA_RENDER_EXE + "'";
    for (const std::string &sWords : args) sExe += " '" + sWords + "'";
    for (size_t nLimitKb : {(size_t)8, (cbFile - 1024) / 1024}) {
        SCOPED_TRACE(nLimitKb);
        std::string sCommand = "(ulimit -f " + std::to_string(nLimitKb) + "; trap '' XFSZ; " +
                               sExe + " 2>'" + Path("err") + "'); echo $?";
        ASSERT_EQ(ShellLines(sCommand), std::vector<std::string>{"1"});
        std::string sErr = ReadFileBytes(Path("err"));
        EXPECT_NE(sErr.find("File too large"), std::string::npos) << sErr;
        // The earlier file stays as it was, and no temporary beside it.
        EXPECT_EQ(ListDir(sDir), (std::vector<std::string>{"err", "small.ppm", "x.mp4"}));
        EXPECT_EQ(ReadFileBytes(Path("x.mp4")), "");
    }
}

// A picture of noise between the two extremes, the costliest there is, at
// the finest quality: openh264 once overran its frame buffer on it (a heap
// corruption, exit 134) or gave up (exit 1).
TEST_F(VideoCli, NoiseAtTheFinestQualityCodesWhole) {
    TestImage noise = MakeTexture(320, 224, 5);
    for (uint8_t &b : noise.rgb) b = b < 128 ? 0 : 255;
    WritePpm(Path("noise.ppm"), noise);
    ToolRun run = RunTool({"--picture", Path("noise.ppm"), "--ticks", "3", "--quality", "100",
                           "--out", Path("noise.mp4")});
    ASSERT_EQ(run.nExitCode, 0) << run.sErr;
    Mp4Track track = ReadMp4(ReadFileBytes(Path("noise.mp4")));
    ASSERT_EQ(track.sTrouble, "");
    std::vector<DecodedFrame> decoded;
    std::string sError;
    ASSERT_TRUE(DecodeH264(track.config, track.samples, &decoded, &sError)) << sError;
    EXPECT_EQ(decoded.size(), 4u);
}

}  // namespace
