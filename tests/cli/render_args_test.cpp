// SPDX-License-Identifier: MIT
// The command-line parser of pelluna-render and pelluna: good lines and
// their meaning, bad lines and their reasons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render_args.h"
#include "pelluna/ripple.h"

namespace {

// Only "shots" is a folder.
bool IsShots(const std::string &sPath) { return sPath == "shots"; }

// The program name goes in front because the parser takes an argv-style array. words is a copy, so
// the caller's table row stays as it was. IsShots answers the folder question, which keeps the
// results independent of what is on the disk.
bool Parse(std::vector<const char *> words, RenderArgs *pArgs, std::string *pError) {
    words.insert(words.begin(), "pelluna-render");
    return ParseRenderArgs((int)words.size(), words.data(), pArgs, pError, IsShots);
}

// Events as "T:X,Y" or "T:R" for compact comparison.
std::string Events(const RenderArgs &args) {
    std::string s;
    for (const RenderEvent &event : args.events) {
        if (!s.empty()) s += ' ';
        s += std::to_string(event.nTick) + ':';
        // A right click has no position, so only its letter is written. Coordinates are printed
        // back from the parsed numbers, which is why 007 on the command line shows as 7.
        s += event.bRight ? std::string("R")
                          : std::to_string(event.x) + ',' + std::to_string(event.y);
    }
    return s;
}

// One accepted command line and the values it must give. Empty strings stand for no picture and no
// events.
struct GoodLine {
    std::vector<const char *> words;
    RenderOutKind kind;
    unsigned nTicks;
    bool bWide;
    const char *pszPicture;
    const char *pszEvents;
};

TEST(RenderArgs, GoodLines) {
    // The rows mix both spellings of a value, "--ticks 0" and "--ticks=0", and show that 100 ticks
    // is the default. In the sorting row the three events of tick 0 come out as R, then 65535,0,
    // then 7,8, just as they were typed, although a click for tick 5 stood before them. A click on
    // the last tick itself, 9 of 9, is still accepted.
    const GoodLine kLines[] = {
        {{"--out", "a.png"}, OUT_PNG, 100, false, "", ""},
        {{"--out=a.PNG", "--ticks", "0"}, OUT_PNG, 0, false, "", ""},
        {{"--out", "frames/"}, OUT_FRAMES, 100, false, "", ""},
        {{"--out", "x.gif", "--wide", "--picture", "p.ppm"}, OUT_GIF, 100, true, "p.ppm", ""},
        {{"--picture=in.jpg", "--out", "x.webp", "--ticks=1000000"},
         OUT_WEBP,
         1000000,
         false,
         "in.jpg",
         ""},
        // Sorted by tick; the same tick keeps command-line order.
        {{"--ticks", "9", "--click", "5:1,2", "--right-click", "0", "--click", "0:65535,0",
          "--right-click", "5", "--click=0:007,8", "--out", "a.png"},
         OUT_PNG,
         9,
         false,
         "",
         "0:R 0:65535,0 0:7,8 5:1,2 5:R"},
        {{"--click", "9:3,4", "--ticks", "9", "--out", "a.png"}, OUT_PNG, 9, false, "", "9:3,4"},
        // The mode is the shell's, not an event.
        {{"--click", "0:1,1", "--mode", "off", "--out", "a.png"}, OUT_PNG, 100, false, "", "0:1,1"},
    };
    for (const GoodLine &line : kLines) {
        RenderArgs args;
        std::string sError;
        // A refused line ends the test here, since the fields checked below mean something only
        // after a successful parse.
        ASSERT_TRUE(Parse(line.words, &args, &sError)) << sError << " for " << line.words[0];
        EXPECT_FALSE(args.bHelp);
        EXPECT_EQ(args.kind, line.kind);
        EXPECT_EQ(args.nTicks, line.nTicks);
        EXPECT_EQ(args.bWide, line.bWide);
        EXPECT_EQ(args.sPicture, line.pszPicture);
        EXPECT_EQ(Events(args), line.pszEvents);
        // The width choice is held twice, for the renderer's arguments and for the shell's
        // settings, and the two must agree.
        EXPECT_EQ(args.shell.bWide != 0, line.bWide);
    }
}

// What the drop options and the mode hand the shell; the defaults are the
// shell's own.
TEST(RenderArgs, ShellSettings) {
    // In anValues, 10 and 500 are the click defaults, while -1 in the last three places means that
    // the option was not given. Zero is a value of its own: "--auto-rate 0" must arrive as 0 and
    // not fall back to -1.
    const struct {
        std::vector<const char *> words;
        int nMode;
        int32_t anValues[5];  // click size, click strength, auto rate, size, strength
        bool bScale;
    } kLines[] = {
        {{}, AUTO_RAIN, {10, 500, -1, -1, -1}, false},
        {{"--mode", "storm"}, AUTO_STORM, {10, 500, -1, -1, -1}, false},
        {{"--mode=mover", "--scale-to-area"}, AUTO_MOVER, {10, 500, -1, -1, -1}, true},
        {{"--mode", "off", "--click-size", "0", "--click-strength=100000"},
         AUTO_OFF,
         {0, 100000, -1, -1, -1},
         false},
        {{"--auto-rate", "0", "--auto-size", "1000", "--auto-strength", "7"},
         AUTO_RAIN,
         {10, 500, 0, 1000, 7},
         false},
        // Each mode's own most for the rate.
        {{"--auto-rate", "32768"}, AUTO_RAIN, {10, 500, 32768, -1, -1}, false},
        {{"--mode", "storm", "--auto-rate", "1000000"},
         AUTO_STORM,
         {10, 500, 1000000, -1, -1},
         false},
        {{"--auto-rate", "16384", "--mode", "mover"}, AUTO_MOVER, {10, 500, 16384, -1, -1}, false},
    };
    for (const auto &line : kLines) {
        std::vector<const char *> words = line.words;
        // The parser requires --out, so it is added to each row. It also gives the row without
        // options a words[0] for the messages below.
        words.insert(words.end(), {"--out", "a.png"});
        RenderArgs args;
        std::string sError;
        ASSERT_TRUE(Parse(words, &args, &sError)) << sError << " for " << words[0];
        const SHELL_SETTINGS &shell = args.shell;
        EXPECT_EQ(shell.nStartMode, line.nMode) << words[0];
        // The order must match that of anValues, because the loop compares the two by index and a
        // failure reports only that index.
        const int32_t anGot[5] = {shell.nClickSize, shell.nClickStrength, shell.nAutoRate,
                                  shell.nAutoSize, shell.nAutoStrength};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(anGot[i], line.anValues[i]) << words[0] << " " << i;
        EXPECT_EQ(shell.bScaleToArea != 0, line.bScale) << words[0];
        // Modes and drop options end up in the shell's settings alone and must not add clicks to
        // the event list.
        EXPECT_TRUE(args.events.empty());
    }
}

// Zero can serve as the mark for "not given" because it cannot be typed: BadLines has "--threads
// 0" refused, with 1 to 1024 as the range.
TEST(RenderArgs, ThreadsDefaultToZeroMeaningOnePerCore) {
    RenderArgs args;
    std::string sError;
    ASSERT_TRUE(Parse({"--out", "a.png"}, &args, &sError)) << sError;
    EXPECT_EQ(args.nThreads, 0u);
    // 1 and 1024 are the two ends of the range. args is used again for each count, so a parse must
    // not remember the previous line and report --threads as given twice.
    for (const char *pszCount : {"1", "7", "1024"}) {
        ASSERT_TRUE(Parse({"--threads", pszCount, "--out", "a.png"}, &args, &sError)) << sError;
        EXPECT_EQ(args.nThreads, (unsigned)std::stoul(pszCount));
    }
}

TEST(RenderArgs, QualityAndVideoOptions) {
    // A quality of -1 means not given, which keeps it apart from a real 0. The bitrate can use 0
    // for that, since "--bitrate 0" is refused. The codec stays empty for .webp, while .mp4 and
    // .webm have their default filled in by the parser.
    const struct {
        std::vector<const char *> words;
        RenderOutKind kind;
        int nQuality;
        const char *pszCodec;
        unsigned nBitrateKbps;
    } kLines[] = {
        {{"--out", "a.webp"}, OUT_WEBP, -1, "", 0},
        {{"--quality", "0", "--out", "a.webp"}, OUT_WEBP, 0, "", 0},
        {{"--quality", "100", "--out", "a.webp"}, OUT_WEBP, 100, "", 0},
        // Each container's default codec, and AV1 in both.
        {{"--out", "a.mp4"}, OUT_MP4, -1, "h264", 0},
        {{"--out", "A.MP4", "--codec", "av1", "--quality", "80"}, OUT_MP4, 80, "av1", 0},
        {{"--out", "a.webm"}, OUT_WEBM, -1, "vp9", 0},
        {{"--out", "a.webm", "--codec=av1", "--bitrate", "1000000"}, OUT_WEBM, -1, "av1", 1000000},
        {{"--out", "a.mp4", "--codec", "h264", "--bitrate", "1"}, OUT_MP4, -1, "h264", 1},
    };
    for (const auto &line : kLines) {
        RenderArgs args;
        std::string sError;
        ASSERT_TRUE(Parse(line.words, &args, &sError)) << sError << " for " << line.words[1];
        EXPECT_EQ(args.kind, line.kind);
        EXPECT_EQ(args.nQuality, line.nQuality);
        EXPECT_EQ(args.sCodec, line.pszCodec);
        EXPECT_EQ(args.nBitrateKbps, line.nBitrateKbps);
    }
}

// None of these lines has --out, which the parser otherwise insists on, so asking for help or the
// version must succeed without it, also after other options.
TEST(RenderArgs, HelpAndVersionNeedNothingElse) {
    RenderArgs args;
    std::string sError;
    ASSERT_TRUE(Parse({"--help"}, &args, &sError));
    EXPECT_TRUE(args.bHelp);
    ASSERT_TRUE(Parse({"--ticks", "3", "-h"}, &args, &sError));
    EXPECT_TRUE(args.bHelp);
    ASSERT_TRUE(Parse({"--ticks", "3", "--version"}, &args, &sError));
    EXPECT_TRUE(args.bVersion);
    EXPECT_NE(std::string(RenderUsage()).find("example:"), std::string::npos);
}

// A refused command line and a piece of the message it must give. WindowProgram uses the same type
// for its own refusals.
struct BadLine {
    std::vector<const char *> words;
    const char *pszReason;  // part of the error
};

TEST(RenderArgs, BadLines) {
    // Many rows sit one step beyond a limit: 1000001 ticks, 1025 threads, quality 101, x = 65536.
    // The twenty-digit tick count does not fit in 64 bits and must be refused, not wrapped to a
    // small number. "--right-click 101" fails without any --ticks because the default last tick is
    // 100. "--auto-rate 32769" passes the general limit of 1000000 and is then refused by rain's
    // own limit, which is why its message differs from that for 1000001.
    const BadLine kLines[] = {
        {{}, "--out is required"},
        {{"--ticks", "5"}, "--out is required"},
        {{"--out", "a.jpg"}, "--out must end in"},
        {{"--out", ".png"}, "--out must end in"},
        {{"--out", "a"}, "--out must end in"},
        {{"--out", "a.png", "--out", "b.png"}, "--out given twice"},
        {{"--out", "a.png", "--bogus"}, "unknown option '--bogus'"},
        {{"--out", "a.png", "stray"}, "unexpected argument 'stray'"},
        {{"--out", "a.png", "--wide=1"}, "--wide takes no value"},
        {{"--out", "a.png", "--wide", "--wide"}, "--wide given twice"},
        // Typos name the option meant; a word far from every option names none.
        {{"--out", "a.png", "--tick", "5"}, "unknown option '--tick'; did you mean --ticks?"},
        {{"--out", "a.png", "--tick=5"}, "unknown option '--tick'; did you mean --ticks?"},
        {{"--ouy", "a.png"}, "did you mean --out?"},
        {{"--out", "a.png", "--thr", "2"}, "did you mean --threads?"},
        {{"--out", "a.png", "--rightclick", "2"}, "did you mean --right-click?"},
        {{"--hepl"}, "did you mean --help?"},
        {{"--out", "a.png", "--colour"}, "unknown option '--colour'"},
        {{"--out", "shots"}, "--out shots is a folder; for its frames write --out shots/"},
        {{"--out", "shot"}, "--out must end in"},
        {{"--out"}, "--out needs a value"},
        {{"--out", "a.png", "--ticks"}, "--ticks needs a value"},
        {{"--out", "a.png", "--ticks", "-1"}, "--ticks wants"},
        {{"--out", "a.png", "--ticks", "+1"}, "--ticks wants"},
        {{"--out", "a.png", "--ticks", "1x"}, "--ticks wants"},
        {{"--out", "a.png", "--ticks", ""}, "--ticks wants"},
        {{"--out", "a.png", "--ticks", "1000001"}, "--ticks wants"},
        {{"--out", "a.png", "--ticks", "99999999999999999999"}, "--ticks wants"},
        {{"--out", "a.png", "--ticks", "1", "--ticks", "2"}, "--ticks given twice"},
        {{"--out", "a.png", "--click", "1:2"}, "--click wants"},
        {{"--out", "a.png", "--click", "1,2,3"}, "--click wants"},
        {{"--out", "a.png", "--click", "1:2,3,4"}, "--click wants"},
        {{"--out", "a.png", "--click", "1:65536,0"}, "--click wants"},
        {{"--out", "a.png", "--click", "1:-1,0"}, "--click wants"},
        {{"--out", "a.png", "--click", ":1,2"}, "--click wants"},
        {{"--out", "a.png", "--click", "1: 2,3"}, "--click wants"},
        {{"--out", "a.png", "--right-click", "x"}, "--right-click wants"},
        {{"--out", "a.png", "--threads", "0"}, "--threads wants a number from 1 to 1024"},
        {{"--out", "a.png", "--threads", "1025"}, "--threads wants"},
        {{"--out", "a.png", "--threads", "-2"}, "--threads wants"},
        {{"--out", "a.png", "--threads", "2", "--threads=3"}, "--threads given twice"},
        {{"--out", "a.png", "--picture", ""}, "--picture needs a file name"},
        {{"--out", "a.png", "--picture", "a", "--picture", "b"}, "--picture given twice"},
        {{"--out", "a.png", "--ticks", "3", "--click", "4:0,0"}, "after the last tick 3"},
        {{"--out", "a.png", "--right-click", "101"}, "after the last tick 100"},
        {{"--out", "a.webp", "--quality", "101"}, "--quality wants a number from 0 to 100"},
        {{"--out", "a.webp", "--quality", "8.5"}, "--quality wants"},
        {{"--out", "a.webp", "--quality", "1", "--quality", "2"}, "--quality given twice"},
        {{"--out", "a.gif", "--quality", "80"}, "--quality applies to .webp, .mp4 and .webm"},
        {{"--out", "a.avi"}, "--out must end in .png, .gif, .webp, .mp4, .webm or /"},
        {{"--out", ".mp4"}, "--out must end in"},
        {{"--out", "a.mp4", "--codec", "h265"}, "--codec wants h264, vp9 or av1"},
        {{"--out", "a.mp4", "--codec", "H264"}, "--codec wants"},
        {{"--out", "a.mp4", "--codec", "vp9"}, ".mp4 holds h264 or av1, not vp9"},
        {{"--out", "a.webm", "--codec", "h264"}, ".webm holds vp9 or av1, not h264"},
        {{"--out", "a.webp", "--codec", "av1"}, "--codec applies to .mp4 and .webm only"},
        {{"--out", "a.gif", "--bitrate", "500"}, "--bitrate applies to .mp4 and .webm only"},
        {{"--out", "a.mp4", "--bitrate", "0"}, "--bitrate wants kilobits per second from 1"},
        {{"--out", "a.mp4", "--bitrate", "1000001"}, "--bitrate wants"},
        {{"--out", "a.mp4", "--bitrate", "5", "--quality", "5"}, "exclude each other"},
        {{"--out", "a.png", "--mode", "Rain"}, "--mode wants rain, storm, mover or off"},
        {{"--out", "a.png", "--mode", ""}, "--mode wants"},
        {{"--out", "a.png", "--mode", "off", "--mode", "off"}, "--mode given twice"},
        {{"--out", "a.png", "--click-size", "1001"}, "--click-size wants a number from 0 to 1000"},
        {{"--out", "a.png", "--click-strength", "-5"}, "--click-strength wants a number from 0"},
        {{"--out", "a.png", "--auto-size", "1001"}, "--auto-size wants a number from 0 to 1000"},
        {{"--out", "a.png", "--auto-strength", "100001"}, "--auto-strength wants"},
        {{"--out", "a.png", "--auto-rate", "1000001"}, "--auto-rate wants a number from 0"},
        {{"--out", "a.png", "--auto-rate", "32769"},
         "--auto-rate is rain's one chance in N, 0 to 32768, not 32769"},
        {{"--out", "a.png", "--mode", "mover", "--auto-rate", "16385"},
         "--auto-rate is the mover's speed, 0 to 16384"},
        {{"--out", "a.png", "--mode", "off", "--auto-size", "3"},
         "--auto-size sets the start mode's drops, and --mode off has none"},
        {{"--out", "a.png", "--scale-to-area=1"}, "--scale-to-area takes no value"},
    };
    for (const BadLine &line : kLines) {
        RenderArgs args;
        std::string sError;
        // The words are joined again only for the failure messages, where the row without options
        // shows as empty text.
        std::string sLine;
        for (const char *pszWord : line.words) sLine += std::string(pszWord) + ' ';
        EXPECT_FALSE(Parse(line.words, &args, &sError)) << sLine;
        // The reason is searched for inside the message, so a row can give just the part that
        // matters, such as "--ticks wants".
        EXPECT_NE(sError.find(line.pszReason), std::string::npos) << sLine << "-> " << sError;
        // An error must stay on a single line, whatever the reason.
        EXPECT_EQ(sError.find('\n'), std::string::npos) << sLine << "-> " << sError;
    }
    RenderArgs args;
    std::string sError;
    // The table can only show that a text is present. That no suggestion follows a word far from
    // every option needs this separate check.
    EXPECT_FALSE(Parse({"--out", "a.png", "--colour"}, &args, &sError));
    EXPECT_EQ(sError.find("did you mean"), std::string::npos) << sError;
}

// Left clicks must land on the picture, its last pixel included; right
// clicks have no place.
TEST(RenderArgs, ClicksLieOnThePicture) {
    struct Case {
        const char *pszClick;
        bool bInside;
    };
    // For a picture of 320 x 224 the last pixel is 319,223, so x = 320 and y = 224 are the first
    // values outside. 65535 is the largest coordinate the parser takes.
    const Case kCases[] = {{"0:0,0", true},
                           {"3:319,223", true},
                           {"1:320,0", false},
                           {"1:0,224", false},
                           {"2:65535,65535", false}};
    for (const Case &c : kCases) {
        RenderArgs args;
        std::string sError;
        // All the clicks parse, those outside too, because the parser checks coordinates only
        // against its own limit and is not told the picture's size. CheckRenderClicks does the
        // second step once the size is known. The right click on each line must not be refused for
        // its missing position.
        ASSERT_TRUE(
            Parse({"--right-click", "1", "--click", c.pszClick, "--out", "a.png"}, &args, &sError));
        EXPECT_EQ(CheckRenderClicks(args, 320, 224, &sError), c.bInside) << c.pszClick;
        if (!c.bInside) {
            // The message repeats the click as tick:x,y, for example "--click 1:320,0 is outside
            // the 320 x 224 picture".
            EXPECT_EQ(sError,
                      std::string("--click ") + c.pszClick + " is outside the 320 x 224 picture");
        }
    }
}

// Every option the help names is one the parser knows: none is refused as
// unknown, and each switch or value reaches the parser's own checks.
TEST(RenderArgs, HelpNamesWhatTheParserKnows) {
    std::string sUsage = RenderUsage();
    size_t nOptions = 0;
    // An option's line in the help starts with two spaces and a dash; continuation lines are
    // indented further and do not match. Searching again from i + 1 moves on to the next such
    // line.
    for (size_t i = sUsage.find("\n  -"); i != std::string::npos; i = sUsage.find("\n  -", i + 1)) {
        // Looking for the double dash skips a short form, so "  -h, --help" gives --help. The name
        // ends at the next space or line break.
        size_t nStart = sUsage.find("--", i);
        size_t nEnd = sUsage.find_first_of(" \n", nStart);
        std::string sName = sUsage.substr(nStart, nEnd - nStart);
        RenderArgs args;
        std::string sError;
        // The result is ignored on purpose. The extra "x" is a stray word after a switch and a bad
        // value for many options, and a second --out is refused too; all that matters is that the
        // name is not called unknown.
        Parse({"--out", "a.png", sName.c_str(), "x"}, &args, &sError);
        EXPECT_EQ(sError.find("unknown option"), std::string::npos) << sName << ": " << sError;
        ++nOptions;
    }
    // Without a lower bound the test would pass with nothing checked if the help's layout changed
    // and the search found no options.
    EXPECT_GE(nOptions, 17u);
    for (const char *pszLine : {"usage: pelluna-render [--picture FILE]", "  -h, --help ",
                                "--out PATH         NAME.png   the frame"}) {
        EXPECT_NE(sUsage.find(pszLine), std::string::npos) << pszLine;
    }
}

// pelluna takes the options that make sense in a window, and one picture.
TEST(RenderArgs, WindowProgram) {
    // Unlike Parse above, this names the window program and hands over no folder check.
    auto parse = [](std::vector<const char *> words, RenderArgs *pArgs, std::string *pError) {
        words.insert(words.begin(), "pelluna");
        return ParseCommandLine(CLI_WINDOW, (int)words.size(), words.data(), pArgs, pError);
    };
    RenderArgs args;
    std::string sError;
    // The picture is a plain argument here, not the value of --picture, and no --out is needed.
    ASSERT_TRUE(
        parse({"--wide", "--mode", "storm", "--scale-to-area", "--click-size=20", "photo.jpg"},
              &args, &sError))
        << sError;
    EXPECT_EQ(args.sPicture, "photo.jpg");
    EXPECT_EQ(args.shell.bWide, 1);
    EXPECT_EQ(args.shell.nStartMode, AUTO_STORM);
    EXPECT_EQ(args.shell.nClickSize, 20);
    // After "--" a word that starts with a dash is taken as the picture's name instead of an
    // option.
    ASSERT_TRUE(parse({"--", "-odd.png"}, &args, &sError)) << sError;
    EXPECT_EQ(args.sPicture, "-odd.png");
    // args still holds "-odd.png" from the line before, so an empty name shows that a parse resets
    // what it was given.
    ASSERT_TRUE(parse({}, &args, &sError)) << sError;
    EXPECT_TRUE(args.sPicture.empty());
    // --out and --ticks belong to pelluna-render and must be unknown here, while a typo such as
    // --wid still gets a suggestion from the window's own options. The last row shows that the
    // rule about --mode off holds for both programs.
    const BadLine kBad[] = {
        {{"--out", "a.png"}, "unknown option '--out'"},
        {{"--ticks", "3"}, "unknown option '--ticks'"},
        {{"--wid"}, "unknown option '--wid'; did you mean --wide?"},
        {{"a.png", "b.png"}, "one picture at most, not 'a.png' and 'b.png'"},
        {{"--mode", "off", "--auto-rate", "3"}, "--mode off has none"},
    };
    for (const BadLine &line : kBad) {
        EXPECT_FALSE(parse(line.words, &args, &sError)) << line.pszReason;
        EXPECT_NE(sError.find(line.pszReason), std::string::npos) << sError;
    }
    std::string sUsage = CommandUsage(CLI_WINDOW);
    // The help must not offer an option that this program's parser refuses.
    EXPECT_EQ(sUsage.find("--out"), std::string::npos);
    for (const char *pszLine : {"usage: pelluna [--wide]", "[PICTURE]\n", "  --scale-to-area ",
                                "       pelluna --help | --version\n"}) {
        EXPECT_NE(sUsage.find(pszLine), std::string::npos) << pszLine;
    }
}

}  // namespace
