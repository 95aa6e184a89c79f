// SPDX-License-Identifier: MIT
// pelluna-render end to end: the built program, run the way a user runs it.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "render_tool.h"
#include "scratch_test.h"

namespace {

class RenderCli : public ScratchTest {
protected:
    // Runs the program and expects success with nothing on standard error
    // (a pipe or file never gets the progress bar).
    void RunOk(const std::vector<std::string> &args) {
        ToolRun run = RunTool(args);
        ASSERT_EQ(run.nExitCode, 0) << run.sErr;
        EXPECT_EQ(run.sErr, "");
        EXPECT_EQ(run.sOut, "");
    }

    // The frame after nTicks ticks of picture.ppm with the extra arguments.
    TestImage Frame(unsigned nTicks, std::vector<std::string> extra, const std::string &sName) {
        std::vector<std::string> args = {"--picture", Path("picture.ppm"),
                                         "--ticks",   std::to_string(nTicks),
                                         "--out",     Path(sName)};
        args.insert(args.end(), extra.begin(), extra.end());
        RunOk(args);
        return ReadPng(Path(sName));
    }
};

// Saves a mismatching frame beside the test's other files for a look.
void ExpectSameImage(const TestImage &actual, const TestImage &expected, const std::string &sSave) {
    ASSERT_EQ(actual.nWidth, expected.nWidth);
    ASSERT_EQ(actual.nHeight, expected.nHeight);
    if (actual.rgb != expected.rgb) {
        WritePng(sSave, actual);
        ADD_FAILURE() << "frames differ; actual frame kept as " << sSave;
    }
}

TEST_F(RenderCli, FirstFrameIsStillWaterForEveryPictureFormat) {
    TestImage picture = MakeTexture(37, 23, 7);  // odd width: padded rows
    TestImage expected = StillWaterFrame(picture);
    WritePpm(Path("p.ppm"), picture);
    WritePng(Path("p.png"), picture);
    WritePngWithAlpha(Path("pa.png"), picture);
    WriteBmp(Path("p.bmp"), picture);
    for (const char *pszName : {"p.ppm", "p.png", "pa.png", "p.bmp"}) {
        SCOPED_TRACE(pszName);
        RunOk({"--picture", Path(pszName), "--ticks", "0", "--out", Path("first.png")});
        ExpectSameImage(ReadPng(Path("first.png")), expected, Path("actual-first.png"));
    }
}

// The program's own GIF and WebP are pictures too: their first frame, as
// a decoder of each shows it, is the picture of the next run.
TEST_F(RenderCli, ItsOwnGifAndWebpAreReadAsPictures) {
    WritePng(Path("p.png"), MakeTexture(37, 23, 9));
    RunOk({"--picture", Path("p.png"), "--ticks", "3", "--out", Path("a.webp")});
    RunOk({"--picture", Path("p.png"), "--ticks", "3", "--out", Path("a.gif")});
    std::vector<TestImage> webp = ReadWebpFrames(Path("a.webp"));
    GifFrames gif = ReadGifFrames(Path("a.gif"));
    ASSERT_FALSE(webp.empty());
    ASSERT_FALSE(gif.frames.empty()) << gif.sError;
    const struct {
        const char *pszName;
        TestImage first;
    } kCases[] = {{"a.webp", webp[0]}, {"a.gif", gif.frames[0]}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        RunOk({"--picture", Path(c.pszName), "--ticks", "0", "--out", Path("first.png")});
        ExpectSameImage(ReadPng(Path("first.png")), StillWaterFrame(c.first),
                        Path("actual-first.png"));
    }
}

// One colour shows unchanged whatever the water does.
TEST_F(RenderCli, SmallestPictureRuns) {
    TestImage picture = MakeTexture(3, 3, 1);
    for (size_t i = 3; i < picture.rgb.size(); ++i) picture.rgb[i] = picture.rgb[i % 3];
    WritePpm(Path("picture.ppm"), picture);
    ExpectSameImage(Frame(5, {"--click", "0:1,1"}, "small.png"), picture, Path("actual.png"));
}

// A click disturbs only the pixels the wave can have reached; the outermost
// ring always shows the picture.
TEST_F(RenderCli, ClickDisturbsAroundItAndLeavesTheRing) {
    TestImage picture = MakeTexture(320, 224, 11);
    WritePpm(Path("picture.ppm"), picture);
    const unsigned kTicks = 6;
    TestImage calm = Frame(kTicks, {}, "calm.png");
    TestImage clicked = Frame(kTicks, {"--click", "0:160,112"}, "clicked.png");
    ASSERT_EQ(clicked.rgb.size(), picture.rgb.size());
    const int kReach = 5 + (int)kTicks + 1;  // disc radius, one cell per step, one to sample
    int nChanged = 0;
    for (int y = 0; y < picture.nHeight; ++y) {
        for (int x = 0; x < picture.nWidth; ++x) {
            size_t i = ((size_t)y * 320 + x) * 3;
            bool bRing = x == 0 || y == 0 || x == 319 || y == 223;
            for (int k = 0; k < 3; ++k) {
                if (bRing) {
                    ASSERT_EQ(clicked.rgb[i + k], picture.rgb[i + k]) << x << "," << y;
                }
                if (clicked.rgb[i + k] == calm.rgb[i + k]) continue;
                ++nChanged;
                ASSERT_LE(std::abs(x - 160), kReach) << x << "," << y;
                ASSERT_LE(std::abs(y - 112), kReach) << x << "," << y;
            }
        }
    }
    EXPECT_GT(nChanged, 100);
}

// Each of these changes the frames of the same script.
TEST_F(RenderCli, WideKernelAndRightClickChangeTheFrames) {
    WritePpm(Path("picture.ppm"), MakeTexture(64, 48, 3));
    const std::vector<std::string> kClick = {"--click", "0:32,24"};
    TestImage normal = Frame(8, kClick, "normal.png");
    std::vector<std::string> wide = kClick;
    wide.push_back("--wide");
    EXPECT_NE(Frame(8, wide, "wide.png").rgb, normal.rgb);
    std::vector<std::string> storm = kClick;
    storm.insert(storm.end(), {"--right-click", "0"});
    EXPECT_NE(Frame(8, storm, "storm.png").rgb, normal.rgb);
}

TEST_F(RenderCli, FrameDirectoryHoldsEveryFrame) {
    WritePpm(Path("picture.ppm"), MakeTexture(40, 30, 5));
    TestImage last = Frame(4, {"--click", "0:20,15"}, "last.png");
    RunOk({"--picture", Path("picture.ppm"), "--ticks", "4", "--click", "0:20,15", "--out",
           Path("frames/")});
    EXPECT_EQ(ListDir(Path("frames")),
              (std::vector<std::string>{"frame-00000.png", "frame-00001.png", "frame-00002.png",
                                        "frame-00003.png", "frame-00004.png"}));
    ExpectSameImage(ReadPng(Path("frames/frame-00004.png")), last, Path("actual.png"));
}

// Both animations hold every tick, 30 ms each (3 cs in the GIF), also the
// ticks that show no change (after a click the first step still looks like
// still water).
TEST_F(RenderCli, AnimationsHoldEveryTickAtThirtyMilliseconds) {
    if (!HaveIdentify()) GTEST_SKIP() << "ImageMagick's identify is not installed";
    WritePpm(Path("picture.ppm"), MakeTexture(320, 224, 9));
    const unsigned kTicks = 5;
    const std::vector<std::string> kScript = {"--picture", Path("picture.ppm"),
                                              "--ticks",   std::to_string(kTicks),
                                              "--click",   "0:160,112"};
    for (const char *pszName : {"a.gif", "a.webp", "frames/"}) {
        std::vector<std::string> args = kScript;
        args.insert(args.end(), {"--out", Path(pszName)});
        RunOk(args);
    }
    unsigned nChanges = 0;
    TestImage previous = ReadPng(Path("frames/frame-00000.png"));
    for (unsigned t = 1; t <= kTicks; ++t) {
        TestImage frame = ReadPng(Path("frames/frame-0000" + std::to_string(t) + ".png"));
        nChanges += frame.rgb != previous.rgb;
        previous = frame;
    }
    ASSERT_GE(nChanges, 3u);
    EXPECT_EQ(IdentifyFrames(Path("a.gif"), "%W %H %T"),
              std::vector<std::string>(kTicks + 1, "320 224 3"));
    std::vector<std::string> webp = IdentifyFrames(Path("a.webp"), "%W %H %T");
    ASSERT_EQ(webp.size(), kTicks + 1);
    unsigned nCentiseconds = 0;
    for (const std::string &sLine : webp) {
        EXPECT_EQ(sLine.substr(0, 8), "320 224 ");
        nCentiseconds += (unsigned)std::stoul(sLine.substr(8));
    }
    EXPECT_EQ(nCentiseconds, (kTicks + 1) * 3);
    EXPECT_EQ(IdentifyLoopForeverFrames(Path("a.gif")), kTicks + 1);
    EXPECT_EQ(IdentifyLoopForeverFrames(Path("a.webp")), kTicks + 1);
    // The WebP is lossless: its last frame is the last tick's.
    ExpectSameImage(ReadLastWebpFrame(Path("a.webp")), previous, Path("actual-webp.png"));
}

// A picture of smooth colour ramps with a fine texture: thousands of
// colours, as a photo has.
TestImage SmoothPicture(int w, int h) {
    TestImage picture = MakeTexture(w, h, 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t *p = &picture.rgb[((size_t)y * w + x) * 3];
            p[0] = (uint8_t)(x * 255 / (w - 1));
            p[1] = (uint8_t)(40 + y * 180 / (h - 1) + (p[1] & 7));
            p[2] = (uint8_t)(200 - (x + y) / 2 + (p[2] & 15));
        }
    }
    return picture;
}

// The GIF against the exact frames of the same script: every frame close,
// one palette for the whole run, one index for each colour, and an
// unchanged pixel keeps its index.
TEST_F(RenderCli, GifHoldsItsColours) {
    WritePpm(Path("picture.ppm"), SmoothPicture(96, 64));
    const std::vector<std::string> kScript = {
        "--picture", Path("picture.ppm"), "--ticks",       "24", "--click", "0:48,32",
        "--click",   "8:20,50",           "--right-click", "16"};
    for (const char *pszName : {"a.gif", "frames/"}) {
        std::vector<std::string> args = kScript;
        args.insert(args.end(), {"--out", Path(pszName)});
        RunOk(args);
    }
    GifFrames gif = ReadGifFrames(Path("a.gif"));
    ASSERT_EQ(gif.sError, "");
    ASSERT_EQ(gif.frames.size(), 25u);
    EXPECT_FALSE(gif.bLocalPalettes);
    std::map<uint32_t, uint8_t> indexOf;
    TestImage previous;
    for (size_t n = 0; n < gif.frames.size(); ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        std::string sNumber = std::to_string(n);
        TestImage exact = ReadPng(
            Path("frames/frame-" + std::string(5 - sNumber.size(), '0') + sNumber + ".png"));
        ASSERT_EQ(exact.rgb.size(), gif.frames[n].rgb.size());
        EXPECT_GT(Psnr(gif.frames[n], exact), 35.0);  // about 37.1 every frame
        for (size_t i = 0; i < exact.rgb.size() / 3; ++i) {
            const uint8_t *p = &exact.rgb[3 * i];
            uint32_t c = (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
            auto it = indexOf.emplace(c, gif.indices[n][i]).first;
            ASSERT_EQ(it->second, gif.indices[n][i]) << "colour " << std::hex << c;
            if (n > 0 && std::memcmp(p, &previous.rgb[3 * i], 3) == 0) {
                ASSERT_EQ(gif.indices[n][i], gif.indices[n - 1][i]) << "pixel " << i;
            }
        }
        previous = exact;
    }
    EXPECT_GT(indexOf.size(), 2000u);  // the picture needed quantising
}

// Offset of the first image descriptor of a GIF: past the header, the
// global palette and the extensions before it; 0 if there is none.
size_t FirstImageDescriptor(const std::string &s) {
    size_t i = 13;
    if (s.size() > 10 && (s[10] & 0x80) != 0) i += 3u << ((s[10] & 7) + 1);
    while (i + 1 < s.size() && s[i] == 0x21) {
        for (i += 2; i < s.size() && s[i] != 0; i += (uint8_t)s[i] + 1u) {
        }
        ++i;
    }
    return i < s.size() && s[i] == 0x2C ? i : 0;
}

// The GIF reader of these tests fails loudly: giflib's reason for a cut
// file, and a frame off the screen named, never a short or garbled list.
TEST_F(RenderCli, GifReaderReportsDamage) {
    WritePpm(Path("picture.ppm"), MakeTexture(20, 10, 2));
    RunOk({"--picture", Path("picture.ppm"), "--ticks", "2", "--out", Path("a.gif")});
    std::string sGif = ReadFileBytes(Path("a.gif"));
    ASSERT_EQ(ReadGifFrames(Path("a.gif")).sError, "");
    WriteFileBytes(Path("cut.gif"), sGif.substr(0, sGif.size() - 10));
    GifFrames cut = ReadGifFrames(Path("cut.gif"));
    EXPECT_EQ(cut.sError, "cannot decode it: Failed to read from given file");
    EXPECT_TRUE(cut.frames.empty());
    size_t nAt = FirstImageDescriptor(sGif);
    ASSERT_NE(nAt, 0u);
    sGif[nAt + 1] = 15;  // the first frame's left edge: 15 + 20 > 20
    WriteFileBytes(Path("off.gif"), sGif);
    GifFrames off = ReadGifFrames(Path("off.gif"));
    EXPECT_EQ(off.sError, "frame 0: rectangle 20 x 10 at 15,0 is not on the 20 x 10 screen");
    EXPECT_TRUE(off.frames.empty());
}

// A picture whose frames need no more colours than a GIF holds (a dozen
// colours mixed by the smoothing) makes an exact GIF.
TEST_F(RenderCli, GifOfFewColoursIsExact) {
    TestImage picture = MakeTexture(40, 30, 1);
    for (size_t i = 0; i < picture.rgb.size(); ++i) {
        picture.rgb[i] = (uint8_t)((i / 3 % 40 / 5 + i / 120 / 6 + i % 3) % 3 * 120);
    }
    WritePpm(Path("picture.ppm"), picture);
    for (const char *pszName : {"a.gif", "frames/"}) {
        RunOk({"--picture", Path("picture.ppm"), "--ticks", "12", "--click", "0:20,15", "--out",
               Path(pszName)});
    }
    GifFrames gif = ReadGifFrames(Path("a.gif"));
    ASSERT_EQ(gif.sError, "");
    ASSERT_EQ(gif.frames.size(), 13u);
    for (size_t n = 0; n < gif.frames.size(); ++n) {
        std::string sNumber = std::to_string(n);
        ExpectSameImage(gif.frames[n],
                        ReadPng(Path("frames/frame-" + std::string(5 - sNumber.size(), '0') +
                                     sNumber + ".png")),
                        Path("actual-" + sNumber + ".png"));
    }
}

// Lossy WebP: smaller than the lossless one, and near the frames (this
// small noisy picture is hard for it: its last frame is at about 30 dB).
// The still first frame, which shows wherever the water stays still, is
// coded above the quality asked for.
TEST_F(RenderCli, LossyWebpIsSmallAndClose) {
    WritePpm(Path("picture.ppm"), SmoothPicture(96, 64));
    TestImage still = Frame(0, {}, "still.png");
    TestImage last = Frame(12, {"--click", "0:48,32"}, "last.png");
    auto render = [&](const char *pszTicks, const char *pszQuality, const char *pszName) {
        std::vector<std::string> args = {"--picture", Path("picture.ppm"), "--ticks",
                                         pszTicks,    "--click",           "0:48,32",
                                         "--out",     Path(pszName)};
        if (pszQuality != nullptr) args.insert(args.end(), {"--quality", pszQuality});
        RunOk(args);
        return ReadLastWebpFrame(Path(pszName));
    };
    render("12", nullptr, "lossless.webp");
    EXPECT_GT(Psnr(render("12", "80", "lossy.webp"), last), 27.0);
    EXPECT_LT(ReadFileBytes(Path("lossy.webp")).size(),
              ReadFileBytes(Path("lossless.webp")).size());
    // About 44 dB at 80 (39.7 if coded at 80 itself), and higher Q is better.
    double dbStillAt60 = Psnr(render("0", "60", "still60.webp"), still);
    double dbStillAt80 = Psnr(render("0", "80", "still80.webp"), still);
    EXPECT_GT(dbStillAt80, 42.0);
    EXPECT_GT(dbStillAt80, dbStillAt60);
}

// A rerun into the same directory with fewer ticks: the directory holds
// exactly the new run's frames, and nothing else in it is touched.
TEST_F(RenderCli, FrameDirectoryRerunRemovesOnlyStaleFrames) {
    WritePpm(Path("picture.ppm"), MakeTexture(20, 12, 5));
    auto render = [&](const char *pszTicks) {
        RunOk({"--picture", Path("picture.ppm"), "--ticks", pszTicks, "--out", Path("f/")});
    };
    render("5");
    const std::vector<std::string> kOthers = {"frame-0009.png",  "frame-000009.png",
                                              "frame-00009.PNG", "frame-00009.png.txt",
                                              "frame-0000x.png", "notes.txt"};
    for (const std::string &sName : kOthers) WriteFileBytes(Path("f/" + sName), "keep");
    ASSERT_EQ(mkdir(Path("f/frame-00007.png").c_str(), 0755), 0);  // not a file
    ASSERT_EQ(symlink("notes.txt", Path("f/frame-00008.png").c_str()), 0);
    std::string sLongRunFrame = ReadFileBytes(Path("f/frame-00002.png"));
    render("2");
    std::vector<std::string> want = kOthers;
    want.insert(want.end(), {"frame-00000.png", "frame-00001.png", "frame-00002.png",
                             "frame-00007.png", "frame-00008.png"});
    std::sort(want.begin(), want.end());
    EXPECT_EQ(ListDir(Path("f")), want);
    for (const std::string &sName : kOthers) EXPECT_EQ(ReadFileBytes(Path("f/" + sName)), "keep");
    EXPECT_EQ(ReadFileBytes(Path("f/frame-00002.png")), sLongRunFrame);
}

// --mode M is M's number of right clicks at tick 0, before any other event.
TEST_F(RenderCli, ModeIsRightClicksAtTickZero) {
    WritePpm(Path("picture.ppm"), MakeTexture(48, 32, 6));
    const char *kModes[] = {"rain", "storm", "mover", "off"};
    std::vector<std::string> clicks = {"--click", "0:24,16"};
    std::vector<std::vector<uint8_t>> seen;
    for (const char *pszMode : kModes) {
        SCOPED_TRACE(pszMode);
        std::vector<std::string> moded = {"--click", "0:24,16", "--mode", pszMode};
        TestImage a = Frame(20, moded, std::string(pszMode) + "-mode.png");
        TestImage b = Frame(20, clicks, std::string(pszMode) + "-clicks.png");
        EXPECT_EQ(a.rgb, b.rgb);
        for (const std::vector<uint8_t> &other : seen) EXPECT_NE(a.rgb, other);
        seen.push_back(a.rgb);
        clicks.insert(clicks.begin(), {"--right-click", "0"});
    }
}

// With the automatic mode off and no click, the water stays still: both
// animations keep every tick, 30 ms each, and every frame is the first
// (in rain this picture changes from tick 7).
TEST_F(RenderCli, StillAnimations) {
    WritePpm(Path("picture.ppm"), MakeTexture(20, 10, 2));
    for (const char *pszName : {"s.gif", "s.webp", "first.png"}) {
        RunOk({"--picture", Path("picture.ppm"), "--mode", "off", "--ticks",
               pszName[0] == 'f' ? "0" : "12", "--out", Path(pszName)});
    }
    TestImage still = ReadPng(Path("first.png"));
    ASSERT_EQ(still.rgb, StillWaterFrame(MakeTexture(20, 10, 2)).rgb);
    GifFrames gif = ReadGifFrames(Path("s.gif"));
    ASSERT_EQ(gif.sError, "");
    std::vector<TestImage> webp = ReadWebpFrames(Path("s.webp"));
    ASSERT_EQ(gif.frames.size(), 13u);
    ASSERT_EQ(webp.size(), 13u);
    for (size_t n = 0; n < 13; ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        EXPECT_EQ(gif.frames[n].rgb, gif.frames[0].rgb);
        ExpectSameImage(webp[n], still, Path("actual-" + std::to_string(n) + ".png"));
    }
    if (!HaveIdentify()) GTEST_SKIP() << "ImageMagick's identify is not installed";
    EXPECT_EQ(IdentifyFrames(Path("s.gif"), "%T"), std::vector<std::string>(13, "3"));
    EXPECT_EQ(IdentifyFrames(Path("s.webp"), "%T"), std::vector<std::string>(13, "3"));
}

TEST_F(RenderCli, SameCommandGivesSameBytes) {
    WritePpm(Path("picture.ppm"), MakeTexture(64, 40, 4));
    for (const char *pszExt : {".png", ".gif", ".webp"}) {
        SCOPED_TRACE(pszExt);
        std::string sBytes[2];
        for (int i = 0; i < 2; ++i) {
            std::string sOut = Path(std::string("run") + std::to_string(i) + pszExt);
            RunOk({"--picture", Path("picture.ppm"), "--ticks", "30", "--click", "0:10,10",
                   "--right-click", "12", "--click", "12:50,30", "--wide", "--out", sOut});
            sBytes[i] = ReadFileBytes(sOut);
        }
        EXPECT_FALSE(sBytes[0].empty());
        EXPECT_EQ(sBytes[0], sBytes[1]);
    }
}

// A picture big enough for row bands: every thread count, the default one
// per core included, shows the same frames.
TEST_F(RenderCli, EveryThreadCountGivesTheSameFrames) {
    WritePpm(Path("picture.ppm"), MakeTexture(1024, 520, 6));
    const std::vector<std::string> kScript = {"--click",       "0:500,260", "--click", "0:20,500",
                                              "--right-click", "3",         "--click", "6:1000,10"};
    std::vector<std::string> single = kScript;
    single.insert(single.end(), {"--threads", "1"});
    TestImage one = Frame(12, single, "one.png");
    for (const char *pszThreads : {"2", "3", "16", ""}) {
        SCOPED_TRACE(pszThreads);
        std::vector<std::string> args = kScript;
        if (*pszThreads) args.insert(args.end(), {"--threads", pszThreads});
        ExpectSameImage(Frame(12, args, std::string("t") + pszThreads + ".png"), one,
                        Path(std::string("t") + pszThreads + "-actual.png"));
    }
}

TEST_F(RenderCli, EmbeddedPictureRuns) {
    RunOk({"--ticks", "2", "--out", Path("embedded.png")});
    TestImage frame = ReadPng(Path("embedded.png"));
    EXPECT_EQ(frame.nWidth, 320);
    EXPECT_EQ(frame.nHeight, 224);
}

TEST_F(RenderCli, HelpShowsUsageWithExample) {
    ToolRun run = RunTool({"--help"});
    EXPECT_EQ(run.nExitCode, 0);
    EXPECT_NE(run.sOut.find("usage: pelluna-render"), std::string::npos);
    EXPECT_NE(run.sOut.find("example:"), std::string::npos);
    EXPECT_NE(run.sOut.find("3 cs"), std::string::npos);
    EXPECT_EQ(run.sErr, "");
}

// Runs the program with its standard streams on a terminal; what it wrote
// there and its exit code.
ToolRun RunOnTerminal(const std::vector<std::string> &args) {
    ToolRun run;
    std::vector<char *> argv = {const_cast<char *>(PELLUNA_RENDER_EXE)};
    for (const std::string &s : args) argv.push_back(const_cast<char *>(s.c_str()));
    argv.push_back(nullptr);
    int fd;
    pid_t pid = forkpty(&fd, nullptr, nullptr, nullptr);
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) return run;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) run.sOut.append(buf, (size_t)n);
    close(fd);
    int nStatus;
    if (waitpid(pid, &nStatus, 0) == pid && WIFEXITED(nStatus))
        run.nExitCode = WEXITSTATUS(nStatus);
    return run;
}

// On a terminal the run ends with one line: what it wrote, its size and
// its frames. A folder is made with its parents.
TEST_F(RenderCli, TerminalHearsWhatWasWritten) {
    WritePpm(Path("picture.ppm"), MakeTexture(8, 6, 3));
    struct Case {
        const char *pszOut;
        const char *pszSaid;
    };
    const Case kCases[] = {
        {"one.png", "1 frame)"}, {"anim.gif", "3 frames)"}, {"deep/er/frames/", "3 frames)"}};
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszOut);
        ToolRun run = RunOnTerminal(
            {"--picture", Path("picture.ppm"), "--ticks", "2", "--out", Path(c.pszOut)});
        ASSERT_EQ(run.nExitCode, 0) << run.sOut;
        std::string sBytes = ReadFileBytes(Path(c.pszOut));
        if (c.pszOut[std::strlen(c.pszOut) - 1] == '/') {
            sBytes.clear();
            for (const std::string &sName : ListDir(Path(c.pszOut))) {
                sBytes += ReadFileBytes(Path(c.pszOut) + sName);
            }
            EXPECT_EQ(ListDir(Path(c.pszOut)).size(), 3u);
        }
        ASSERT_FALSE(sBytes.empty());
        std::string sWant = "pelluna-render: wrote " + Path(c.pszOut) + " (" +
                            std::to_string(sBytes.size()) + " bytes, " + c.pszSaid + "\r\n";
        EXPECT_EQ(run.sOut, sWant);
    }
}

struct ErrorCase {
    const char *pszWhat;
    std::vector<std::string> args;  // "@" starts a path in the scratch directory
    int nExitCode;
    std::vector<std::string> messages;  // all in standard error; "@" as above
};

// Every failure: its exit code, a message naming the cause, and no output.
TEST_F(RenderCli, ErrorsExplainThemselvesAndWriteNothing) {
    WritePpm(Path("good.ppm"), MakeTexture(8, 8, 1));
    WritePpm(Path("narrow.ppm"), MakeTexture(2, 5, 1));
    WritePpm(Path("low.ppm"), MakeTexture(5, 2, 1));
    WriteFileBytes(Path("junk.png"), "this is not a picture\n");
    WritePng(Path("good.png"), MakeTexture(8, 8, 1));
    WriteFileBytes(Path("cut.png"), ReadFileBytes(Path("good.png")).substr(0, 60));
    ASSERT_EQ(mkdir(Path("taken.gif").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Path("pic-dir").c_str(), 0755), 0);
    const ErrorCase kCases[] = {
        {"missing picture", {"--picture", "@none.png"}, 2, {"@none.png", "No such file"}},
        {"directory picture", {"--picture", "@pic-dir"}, 2, {"@pic-dir", "Is a directory"}},
        {"undecodable picture", {"--picture", "@junk.png"}, 2, {"cannot decode @junk.png"}},
        {"truncated picture", {"--picture", "@cut.png"}, 2, {"cannot decode @cut.png"}},
        {"narrow picture", {"--picture", "@narrow.ppm"}, 2, {"2 x 5, smaller than 3 x 3"}},
        {"low picture", {"--picture", "@low.ppm"}, 2, {"5 x 2, smaller than 3 x 3"}},
        {"unknown option",
         {"--bogus"},
         2,
         {"unknown option '--bogus'", "try 'pelluna-render --help'"}},
        {"malformed ticks",
         {"--ticks", "ten"},
         2,
         {"--ticks wants", "try 'pelluna-render --help'"}},
        {"malformed click",
         {"--click", "0:1"},
         2,
         {"--click wants", "try 'pelluna-render --help'"}},
        {"late click",
         {"--ticks", "2", "--click", "3:1,1"},
         2,
         {"after the last tick", "try 'pelluna-render --help'"}},
        {"quality too high", {"--quality", "101"}, 2, {"--quality wants a number from 0 to 100"}},
        {"quality not a number", {"--quality", "-5"}, 2, {"not '-5'"}},
        {"quality for a PNG", {"--quality", "80"}, 2, {"--quality applies to .webp"}},
        {"unknown mode", {"--mode", "drizzle"}, 2, {"--mode wants rain, storm, mover or off"}},
        {"mode twice", {"--mode", "off", "--mode", "rain"}, 2, {"--mode given twice"}},
        {"typo", {"--tick", "4"}, 2, {"unknown option '--tick'; did you mean --ticks?"}},
        {"click off the embedded picture",
         {"--click", "0:320,0"},
         2,
         {"outside the 320 x 224 picture"}},
        {"click off a given picture",
         {"--picture", "@good.ppm", "--click", "0:3,8"},
         2,
         {"--click 0:3,8 is outside the 8 x 8 picture"}},
    };
    for (const ErrorCase &c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        std::vector<std::string> args = {"--out", Path("out.png")};
        for (const std::string &s : c.args) args.push_back(s[0] == '@' ? Path(s.substr(1)) : s);
        ToolRun run = RunTool(args);
        EXPECT_EQ(run.nExitCode, c.nExitCode);
        for (const std::string &s : c.messages) {
            std::string sWant = s;
            size_t nAt = sWant.find('@');
            if (nAt != std::string::npos) sWant.replace(nAt, 1, sDir + "/");
            EXPECT_NE(run.sErr.find(sWant), std::string::npos) << run.sErr;
        }
        // A line or two, never the whole help.
        EXPECT_LE(std::count(run.sErr.begin(), run.sErr.end(), '\n'), 2) << run.sErr;
        EXPECT_FALSE(FileExists(Path("out.png")));
    }
    ToolRun folder = RunTool({"--out", Path("pic-dir")});
    EXPECT_EQ(folder.nExitCode, 2);
    EXPECT_NE(folder.sErr.find("for its frames write --out " + Path("pic-dir") + "/"),
              std::string::npos)
        << folder.sErr;
    // Unwritable outputs: exit 1, the reason, and nothing left beside them.
    std::vector<std::string> before = ListDir(sDir);
    const char *kUnwritable[][2] = {
        {"good.ppm/x.png", "Not a directory"},
        {"taken.gif", "Is a directory"},
        {"good.ppm/frames/", "Not a directory"},
    };
    for (const auto &c : kUnwritable) {
        SCOPED_TRACE(c[0]);
        ToolRun run = RunTool({"--picture", Path("good.ppm"), "--ticks", "3", "--out", Path(c[0])});
        EXPECT_EQ(run.nExitCode, 1);
        EXPECT_NE(run.sErr.find("cannot write " + Path(c[0])), std::string::npos) << run.sErr;
        EXPECT_NE(run.sErr.find(c[1]), std::string::npos) << run.sErr;
        EXPECT_EQ(ListDir(sDir), before);
        EXPECT_TRUE(ListDir(Path("taken.gif")).empty());
    }
}

// Names in sDir that are temporary files of the program.
std::vector<std::string> Temps(const std::string &sDir) {
    std::vector<std::string> temps;
    for (const std::string &s : ListDir(sDir)) {
        if (s.find(".tmp-") != std::string::npos) temps.push_back(s);
    }
    return temps;
}

// The finished files of a folder, from one listing of it: counting the
// temporaries in a second listing races with the render's renames.
size_t Finished(const std::string &sDir) {
    size_t n = 0;
    for (const std::string &s : ListDir(sDir)) n += s.find(".tmp-") == std::string::npos;
    return n;
}

// Starts a render that would take hours, once its temporary file is there.
pid_t StartLongRender(const std::string &sDir, const std::string &sOut) {
    pid_t pid = StartTool({"--ticks", "1000000", "--out", sDir + "/" + sOut});
    for (int i = 0; i < 1000 && pid > 0 && Temps(sDir).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pid;
}

// Every signal that ends the program takes its temporary file with it.
TEST_F(RenderCli, SignalsLeaveNoTemporaryFile) {
    rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT would dump core
    for (int nSignal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2}) {
        SCOPED_TRACE(strsignal(nSignal));
        pid_t pid = StartLongRender(sDir, "long.gif");
        ASSERT_GT(pid, 0);
        ASSERT_EQ(Temps(sDir).size(), 1u);
        kill(pid, nSignal);
        int nStatus = 0;
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == nSignal) << nStatus;
        EXPECT_EQ(ListDir(sDir), std::vector<std::string>());
    }
}

// Frame files are made on the render's own thread, while the signal may be
// handled on another: SIGTERM at random moments of a frame-folder render,
// a few dozen times, never leaves a temporary behind.
TEST_F(RenderCli, SignalDuringFrameFilesLeavesNoTemporary) {
    WritePpm(Path("picture.ppm"), MakeTexture(24, 16, 9));
    std::minstd_rand random(20261221);
    const int kRuns = 60;
    int nKilled = 0;
    for (int i = 0; i < kRuns; ++i) {
        std::string sFrames = Path("f" + std::to_string(i) + "/");
        pid_t pid =
            StartTool({"--picture", Path("picture.ppm"), "--ticks", "100000", "--out", sFrames});
        ASSERT_GT(pid, 0);
        // A sanitizer build on a busy machine can take seconds to start.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Finished(sFrames) < 1 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        kill(pid, SIGTERM);
        int nStatus = 0;
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        nKilled += WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == SIGTERM;
        ASSERT_EQ(Temps(sFrames), std::vector<std::string>()) << "run " << i;
        ASSERT_GE(Finished(sFrames), 1u) << "the render wrote no frame";
    }
    EXPECT_EQ(nKilled, kRuns);
}

// Only a regular file or a new name is written: never a device or a pipe.
TEST_F(RenderCli, OutputThatIsNotARegularFileIsRefused) {
    ASSERT_EQ(symlink("/dev/null", Path("null.png").c_str()), 0);
    ASSERT_EQ(mkfifo(Path("pipe.gif").c_str(), 0644), 0);
    for (const char *pszName : {"null.png", "pipe.gif"}) {
        SCOPED_TRACE(pszName);
        ToolRun run = RunTool({"--ticks", "1", "--out", Path(pszName)});
        EXPECT_EQ(run.nExitCode, 1);
        EXPECT_NE(run.sErr.find("cannot write " + Path(pszName) + ": not a regular file"),
                  std::string::npos)
            << run.sErr;
    }
    struct stat st;
    ASSERT_EQ(lstat(Path("null.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat(Path("pipe.gif").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(ListDir(sDir), (std::vector<std::string>{"null.png", "pipe.gif"}));
}

// The reproducers of bad pictures, through the program: exit code 2 and a
// reason naming the file.
TEST_F(RenderCli, BadPicturesExitWithCodeTwo) {
    const char *kSeeds[][2] = {
        {"picture/row3-hdr-zero-run.hdr", "this format is not read"},
        {"pnm/row4-ppm-16384x16384-49bytes.ppm", "over the cap of 33554432 pixels"},
        {"jpeg/row5-jpeg-12288x10240.jpg", "over the cap of 33554432 pixels"},
        {"jpeg/row6-jpeg-dht-257-codes.jpg", "Bogus Huffman table"},
        {"jpeg/row6-jpeg-9-bytes.jpg", "Premature end of JPEG file"},
        {"pnm/row7-ppm-truncated.ppm", "truncated"},
        {"bmp/row7-bmp-truncated.bmp", "truncated"},
        {"jpeg/row8-jpeg-truncated.jpg", "Premature end of JPEG file"},
    };
    for (const auto &seed : kSeeds) {
        SCOPED_TRACE(seed[0]);
        std::string sPicture = std::string(PELLUNA_FUZZ_CORPUS) + "/" + seed[0];
        ToolRun run = RunTool({"--picture", sPicture, "--ticks", "1", "--out", Path("x.png")});
        EXPECT_EQ(run.nExitCode, 2);
        EXPECT_NE(run.sErr.find("cannot decode " + sPicture + ": "), std::string::npos) << run.sErr;
        EXPECT_NE(run.sErr.find(seed[1]), std::string::npos) << run.sErr;
    }
    EXPECT_EQ(ListDir(sDir), std::vector<std::string>());
    // A file that is not what its ending says, or is empty: one line that says so.
    WriteFileBytes(Path("bad.png"), "not a picture\n");
    WriteFileBytes(Path("empty.jpg"), "");
    const char *kNamed[][2] = {{"bad.png", "not a PNG file"}, {"empty.jpg", "the file is empty"}};
    for (const auto &named : kNamed) {
        ToolRun run = RunTool({"--picture", Path(named[0]), "--out", Path("x.png")});
        EXPECT_EQ(run.nExitCode, 2);
        EXPECT_EQ(run.sErr.substr(0, run.sErr.find('\n')),
                  "pelluna-render: cannot decode " + Path(named[0]) + ": " + named[1]);
    }
}

// A format's own limit refuses the picture before anything is rendered or
// written: before the output's folder is even looked at. One pixel less fits.
TEST_F(RenderCli, OutputLimitsAreCheckedBeforeTheRun) {
    WritePpm(Path("wide.ppm"), MakeTexture(16384, 3, 1));
    WritePpm(Path("tall.ppm"), MakeTexture(3, 16384, 1));
    WritePpm(Path("fits.ppm"), MakeTexture(16383, 3, 1));
    for (const char *pszPicture : {"wide.ppm", "tall.ppm"}) {
        SCOPED_TRACE(pszPicture);
        ToolRun run = RunTool(
            {"--picture", Path(pszPicture), "--ticks", "1", "--out", Path("missing/x.webp")});
        EXPECT_EQ(run.nExitCode, 2);
        EXPECT_NE(run.sErr.find("cannot write " + Path("missing/x.webp") +
                                ": WebP pictures are at most 16383 pixels a side"),
                  std::string::npos)
            << run.sErr;
    }
    RunOk({"--picture", Path("fits.ppm"), "--ticks", "1", "--out", Path("fits.webp")});
    EXPECT_EQ(ReadLastWebpFrame(Path("fits.webp")).nWidth, 16383);
    RunOk({"--picture", Path("wide.ppm"), "--ticks", "0", "--out", Path("wide.gif")});
    EXPECT_EQ(ListDir(sDir), (std::vector<std::string>{"fits.ppm", "fits.webp", "tall.ppm",
                                                       "wide.gif", "wide.ppm"}));
}

// A disk that fills up during the run, for real: a small tmpfs in a mount
// namespace of the test's own (skipped where none can be made). Every
// output ends with exit code 1, the reason, and no temporary file; only
// frame files already complete may stay.
TEST_F(RenderCli, FullDiskExitsWithCodeOneAndLeavesNoTemporary) {
    std::string sMount = Path("disk");
    ASSERT_EQ(mkdir(sMount.c_str(), 0755), 0);
    std::string sUnshare = "unshare --mount --map-root-user sh -c ";
    std::string sMountIt = "mount -t tmpfs -o size=64k tmpfs " + sMount;
    if (std::system((sUnshare + "'" + sMountIt + "' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    WritePpm(Path("noise.ppm"), MakeTexture(200, 150, 5));  // 90 KB a frame
    for (const char *pszOut : {"x.png", "x.gif", "x.webp", "frames/"}) {
        SCOPED_TRACE(pszOut);
        std::string sRun = sMountIt + " && " + PELLUNA_RENDER_EXE + " --picture " +
                           Path("noise.ppm") + " --mode storm --ticks 30 --out " + sMount + "/" +
                           pszOut + " 2>&1; echo exit $?; cd " + sMount + " && find . -mindepth 1";
        std::vector<std::string> lines = ShellLines(sUnshare + "'" + sRun + "'");
        ASSERT_GE(lines.size(), 2u);
        std::string sAll;
        for (const std::string &s : lines) sAll += s + "\n";
        EXPECT_NE(sAll.find("No space left on device"), std::string::npos) << sAll;
        EXPECT_NE(sAll.find("exit 1\n"), std::string::npos) << sAll;
        EXPECT_EQ(sAll.find(".tmp-"), std::string::npos) << sAll;
        EXPECT_EQ(sAll.find("./x."), std::string::npos) << sAll;
    }
}

// A file over the size cap is refused by its size, unread: the run never
// holds its bytes (reading it whole took some 260 MB).
TEST_F(RenderCli, OversizedPictureIsRefusedUnread) {
    std::string sPicture = Path("huge.ppm");
    WriteFileBytes(sPicture, "P6\n8 8\n255\n");
    ASSERT_EQ(truncate(sPicture.c_str(), 300l << 20), 0);  // sparse: costs no disk
    ToolRun run = RunTool({"--picture", sPicture, "--ticks", "1", "--out", Path("x.png")});
    EXPECT_EQ(run.nExitCode, 2);
    EXPECT_NE(run.sErr.find("larger than the cap of 268435456 bytes"), std::string::npos)
        << run.sErr;
    EXPECT_LT(run.nMaxRssKb, 128 * 1024);
    EXPECT_FALSE(FileExists(Path("x.png")));
}

// Sixteen-bit samples are the picture they hold, not noise.
TEST_F(RenderCli, SixteenBitPpmShowsItsPicture) {
    TestImage picture = MakeTexture(8, 6, 3);
    std::string s = "P6\n8 6\n65535\n";
    for (uint8_t b : picture.rgb) s += std::string{(char)b, (char)b};  // v * 257
    WriteFileBytes(Path("p16.ppm"), s);
    RunOk({"--picture", Path("p16.ppm"), "--ticks", "0", "--out", Path("first.png")});
    ExpectSameImage(ReadPng(Path("first.png")), StillWaterFrame(picture), Path("actual.png"));
}

// The drop options: the shell's own values give its bytes; other values
// change the frames, each its own way.
TEST_F(RenderCli, DropOptionsChangeTheirDrops) {
    WritePpm(Path("picture.ppm"), MakeTexture(48, 32, 9));
    const std::vector<std::string> click = {"--click", "0:24,16"};
    const struct {
        std::vector<std::string> extra;
        bool bSame;  // as the run without options
    } kCases[] = {
        {{"--click-size", "10", "--click-strength", "500"}, true},
        {{"--auto-rate", "4", "--auto-size", "6", "--auto-strength", "500"}, true},
        {{"--scale-to-area"}, false},  // 48 x 32: smaller drops
        {{"--click-size", "20"}, false},
        {{"--click-strength", "100"}, false},
        {{"--auto-rate", "1"}, false},
        {{"--auto-size", "12"}, false},
        {{"--auto-strength", "2000"}, false},
    };
    TestImage plain = Frame(20, click, "plain.png");
    std::vector<std::vector<uint8_t>> seen = {plain.rgb};
    for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i) {
        std::vector<std::string> extra = click;
        extra.insert(extra.end(), kCases[i].extra.begin(), kCases[i].extra.end());
        SCOPED_TRACE(kCases[i].extra[0]);
        TestImage frame = Frame(20, extra, "case" + std::to_string(i) + ".png");
        if (kCases[i].bSame) {
            EXPECT_EQ(frame.rgb, plain.rgb);
            continue;
        }
        for (const std::vector<uint8_t> &other : seen) EXPECT_NE(frame.rgb, other);
        seen.push_back(frame.rgb);
    }
}

// Storm on a 1920 x 1080 picture: with --scale-to-area it moves most of
// the picture, as on the embedded 320 x 224 one; without, a few specks.
// Not quite as much: rings spread the same cells a tick on both, so in 100
// ticks a drop's rings cover less of the big picture (0.76 against 0.94).
TEST_F(RenderCli, ScaledStormCoversABigPictureAsTheSmallOne) {
    WritePpm(Path("hd.ppm"), MakeTexture(1920, 1080, 4));
    auto share = [&](std::vector<std::string> picture, std::vector<std::string> extra,
                     const std::string &sName) {
        std::vector<std::string> still = picture, storm = picture;
        still.insert(still.end(), {"--ticks", "0", "--out", Path(sName + "-still.png")});
        storm.insert(storm.end(),
                     {"--mode", "storm", "--ticks", "100", "--out", Path(sName + ".png")});
        storm.insert(storm.end(), extra.begin(), extra.end());
        RunOk(still);
        RunOk(storm);
        TestImage a = ReadPng(Path(sName + "-still.png")), b = ReadPng(Path(sName + ".png"));
        EXPECT_EQ(a.rgb.size(), b.rgb.size());
        size_t nChanged = 0, nPixels = a.rgb.size() / 3;
        for (size_t i = 0; i < nPixels && 3 * i + 2 < b.rgb.size(); ++i) {
            nChanged += a.rgb[3 * i] != b.rgb[3 * i] || a.rgb[3 * i + 1] != b.rgb[3 * i + 1] ||
                        a.rgb[3 * i + 2] != b.rgb[3 * i + 2];
        }
        return nPixels ? (double)nChanged / (double)nPixels : 0.0;
    };
    double dEmbedded = share({}, {}, "embedded");
    double dScaled = share({"--picture", Path("hd.ppm")}, {"--scale-to-area"}, "hd-scaled");
    double dPlain = share({"--picture", Path("hd.ppm")}, {}, "hd-plain");
    EXPECT_GT(dEmbedded, 0.8);
    EXPECT_GT(dScaled, 0.75 * dEmbedded) << dScaled << " against " << dEmbedded;
    EXPECT_LT(dPlain, 0.2 * dEmbedded) << dPlain << " against " << dEmbedded;
    RecordProperty("changed_embedded", std::to_string(dEmbedded));
    RecordProperty("changed_hd_scaled", std::to_string(dScaled));
    RecordProperty("changed_hd_plain", std::to_string(dPlain));
    std::printf("changed: embedded %.4f, 1920 x 1080 scaled %.4f, plain %.4f\n", dEmbedded, dScaled,
                dPlain);
}

}  // namespace
