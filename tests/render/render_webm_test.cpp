// SPDX-License-Identifier: MIT
// pelluna-render --out NAME.webm end to end: the video holds the run's
// exact frames, each at its time, and a failed write leaves nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "render_tool.h"
#include "scratch_test.h"
#include "webm_read.h"

namespace {

class RenderWebm : public ScratchTest {
protected:
    void RunOk(std::vector<std::string> args) {
        ToolRun run = RunTool(args);
        ASSERT_EQ(run.nExitCode, 0) << run.sErr;
    }
};

const unsigned kTicks = 60;

// The typical run (the embedded picture, two clicks, rain) at the default
// quality, for each codec WebM holds: every frame at 30 ms steps, the last
// one held, at least 32 dB against the exact frames, and a quarter of the
// GIF's size at most.
TEST_F(RenderWebm, HoldsTheRunsFramesCloselyAndSmall) {
    const std::vector<std::string> kRun = {
        "--ticks", std::to_string(kTicks), "--click", "0:160,112", "--click", "30:60,50"};
    for (const char *pszOut : {"frames/", "a.gif"}) {
        std::vector<std::string> args = kRun;
        args.push_back("--out");
        args.push_back(Path(pszOut));
        RunOk(args);
    }
    std::vector<TestImage> exact;
    for (unsigned i = 0; i <= kTicks; ++i) {
        char szName[32];
        std::snprintf(szName, sizeof szName, "frames/frame-%05u.png", i);
        exact.push_back(ReadPng(Path(szName)));
        ASSERT_EQ(exact.back().nWidth, 320);
    }
    const size_t cbGif = ReadFileBytes(Path("a.gif")).size();
    const char *const kCodecs[][2] = {{"vp9", "V_VP9"}, {"av1", "V_AV1"}};
    for (const auto &codec : kCodecs) {
        SCOPED_TRACE(codec[0]);
        std::vector<std::string> args = kRun;
        for (const char *psz : {"--codec", codec[0], "--out"}) args.push_back(psz);
        args.push_back(Path("a.webm"));
        RunOk(args);
        WebmFile file = ReadWebm(Path("a.webm"));
        ASSERT_TRUE(file.bParsed);
        EXPECT_EQ(file.sCodecId, codec[1]);
        EXPECT_EQ(file.dDuration, (kTicks + 1) * 30.0);
        ASSERT_EQ(file.frames.size(), kTicks + 1);
        for (unsigned i = 0; i <= kTicks; ++i) EXPECT_EQ(file.frames[i].nMs, (int64_t)i * 30);
        EXPECT_EQ(file.frames.back().nDurationMs, 30);
        DecodedVideo video = DecodeWebm(file);
        ASSERT_TRUE(video.bOk) << video.sError;
        ASSERT_EQ(video.frames.size(), kTicks + 1);
        double dSum = 0;
        for (unsigned i = 0; i <= kTicks; ++i) dSum += Psnr(video.frames[i], exact[i]);
        EXPECT_GE(dSum / (kTicks + 1), 32.0);
        EXPECT_LE(ReadFileBytes(Path("a.webm")).size() * 4, cbGif);
    }
}

// Odd sizes are shown exactly as they are, and one tick makes two frames,
// in either codec; any thread count is taken (libvpx itself takes at most 64).
TEST_F(RenderWebm, OddPicturesKeepTheirSize) {
    for (const char *pszCodec : {"vp9", "av1"}) {
        for (const auto &size : {std::pair<int, int>{333, 201}, {3, 3}}) {
            SCOPED_TRACE(std::string(pszCodec) + " " + std::to_string(size.first) + " x " +
                         std::to_string(size.second));
            WritePpm(Path("p.ppm"), MakeTexture(size.first, size.second, 7));
            RunOk({"--picture", Path("p.ppm"), "--ticks", "1", "--threads", "1024", "--codec",
                   pszCodec, "--out", Path("p.webm")});
            WebmFile file = ReadWebm(Path("p.webm"));
            ASSERT_TRUE(file.bParsed);
            EXPECT_EQ(file.nDisplayWidth, (uint64_t)size.first);
            EXPECT_EQ(file.nDisplayHeight, (uint64_t)size.second);
            EXPECT_EQ(file.dDuration, 60.0);
            DecodedVideo video = DecodeWebm(file);
            ASSERT_TRUE(video.bOk) << video.sError;
            ASSERT_EQ(video.frames.size(), 2u);
            EXPECT_EQ(video.frames[1].nWidth, size.first);
            EXPECT_EQ(video.frames[1].nHeight, size.second);
        }
    }
}

// The same command gives the same bytes whatever --threads says.
TEST_F(RenderWebm, EveryThreadCountGivesTheSameBytes) {
    for (const char *pszCodec : {"vp9", "av1"}) {
        SCOPED_TRACE(pszCodec);
        std::string sFirst;
        for (const char *pszThreads : {"1", "3", "16"}) {
            RunOk({"--ticks", "12", "--threads", pszThreads, "--codec", pszCodec, "--out",
                   Path("t.webm")});
            std::string sBytes = ReadFileBytes(Path("t.webm"));
            ASSERT_FALSE(sBytes.empty());
            if (sFirst.empty()) sFirst = sBytes;
            EXPECT_TRUE(sBytes == sFirst) << "--threads " << pszThreads;
        }
    }
}

// An unwritable place, or a disk that fills up during the run: exit 1 with
// the reason, and neither the video nor a temporary file is left.
TEST_F(RenderWebm, FailedWritesLeaveNothing) {
    // A file where a folder should be (a missing one would be made).
    WriteFileBytes(Path("plain"), "a file, not a folder");
    ToolRun blocked = RunTool({"--ticks", "2", "--out", Path("plain/x.webm")});
    EXPECT_EQ(blocked.nExitCode, 1);
    EXPECT_NE(blocked.sErr.find("Not a directory"), std::string::npos) << blocked.sErr;
    // A file size limit stands in for a full disk (SIGXFSZ ignored, as a
    // shell may leave it): in the run, when the first Cluster is written
    // (at the key frame of tick 300), and at its end, where the last
    // Cluster, the Cues and the sizes are written.
    WritePpm(Path("small.ppm"), MakeTexture(64, 48, 5));
    const std::string sRun = "--picture '" + Path("small.ppm") + "' --ticks 320 --out ";
    RunOk({"--picture", Path("small.ppm"), "--ticks", "320", "--out", Path("whole.webm")});
    size_t cbWhole = ReadFileBytes(Path("whole.webm")).size();
    ASSERT_EQ(unlink(Path("whole.webm").c_str()), 0);
    for (size_t nLimitKb : {(size_t)4, (cbWhole - 1) / 1024}) {
        SCOPED_TRACE(std::to_string(nLimitKb) + " KiB of " + std::to_string(cbWhole) + " bytes");
        std::string sCommand = "trap '' XFSZ; ulimit -f " + std::to_string(nLimitKb) +
                               "; exec '" PELLUNA_RENDER_EXE "' " + sRun + "'" + Path("full.webm") +
                               "' 2>'" + Path("err.txt") + "'";
        int nStatus = std::system(("bash -c \"" + sCommand + "\"").c_str());
        ASSERT_TRUE(WIFEXITED(nStatus));
        EXPECT_EQ(WEXITSTATUS(nStatus), 1);
        std::string sErr = ReadFileBytes(Path("err.txt"));
        EXPECT_NE(sErr.find("cannot write " + Path("full.webm")), std::string::npos) << sErr;
        EXPECT_NE(sErr.find("File too large"), std::string::npos) << sErr;
        EXPECT_EQ(ListDir(sDir), (std::vector<std::string>{"err.txt", "plain", "small.ppm"}));
    }
}

}  // namespace
