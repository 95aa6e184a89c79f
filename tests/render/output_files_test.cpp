// SPDX-License-Identifier: MIT
// How pelluna-render puts its outputs in place, for every kind of output:
// the temporaries a killed run leaves, read-only outputs, missing folders,
// and frame folders encoded on several threads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "render_tool.h"
#include "scratch_test.h"

namespace {

class OutputFiles : public ScratchTest {
protected:
    ToolRun Render(const std::string &sOut, unsigned nTicks, std::vector<std::string> extra = {},
                   const std::string &sPicture = "picture.ppm") {
        std::vector<std::string> args = {
            "--picture", Path(sPicture), "--ticks", std::to_string(nTicks), "--out", Path(sOut)};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunTool(args);
    }
    void SetUp() override {
        ScratchTest::SetUp();
        WritePpm(Path("picture.ppm"), MakeTexture(64, 48, 3));
    }
};

// Every kind, by the ending of --out (any case), frame folders included.
const char *const kEveryKind[] = {"x.png", "x.gif", "x.webp", "x.mp4", "x.webm", "f/", "X.WEBM"};

// The folder an output's files go in: the frame folder, or the scratch one.
std::string FolderOf(const std::string &sDir, const std::string &sOut) {
    return sOut.back() == '/' ? sDir + "/" + sOut : sDir;
}

// The temporaries in sDir, but for sKeep.
std::vector<std::string> Temps(const std::string &sDir, const std::string &sKeep = "") {
    std::vector<std::string> temps;
    for (const std::string &s : ListDir(sDir)) {
        if (s.find(".tmp-") != std::string::npos && s != sKeep) temps.push_back(s);
    }
    return temps;
}

mode_t ModeOf(const std::string &sPath) {
    struct stat st;
    return stat(sPath.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// SIGKILL cannot be caught: what the killed run left, the next run writing
// into that folder removes, for every kind of output; a temporary of a run
// still alive stays.
TEST_F(OutputFiles, NextRunRemovesWhatAKilledRunLeftForEveryKind) {
    std::string sLive = "other.mp4.tmp-" + std::to_string(getpid()) + "-abcdef";
    WriteFileBytes(Path(sLive), "a run still writing");
    for (const char *pszOut : kEveryKind) {
        SCOPED_TRACE(pszOut);
        std::string sFolder = FolderOf(sDir, pszOut);
        // A frame folder's temporaries come and go; several threads keep a
        // few on disk nearly all the time, so a kill soon finds one.
        std::vector<std::string> left;
        for (int nTry = 0; nTry < 20 && left.empty(); ++nTry) {
            pid_t pid = StartTool({"--ticks", "1000000", "--threads", "4", "--out", Path(pszOut)});
            ASSERT_GT(pid, 0);
            for (int i = 0; i < 3000 && Temps(sFolder, sLive).empty(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            kill(pid, SIGKILL);
            ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
            left = Temps(sFolder, sLive);
        }
        ASSERT_FALSE(left.empty()) << "no run was caught with a temporary";
        ASSERT_EQ(Render(pszOut, 1).nExitCode, 0);
        EXPECT_EQ(Temps(sFolder, sLive), std::vector<std::string>());
    }
    EXPECT_TRUE(FileExists(Path(sLive)));
}

// A read-only output is refused, untouched, with exit code 1; a writable
// one that is replaced keeps its mode. A frame folder is read-only when
// the folder is, or a frame file the run would replace.
TEST_F(OutputFiles, ReadOnlyOutputIsRefusedAndAReplacedOneKeepsItsMode) {
    const char *const kCases[][2] = {
        {"x.png", "x.png"},   {"x.gif", "x.gif"}, {"x.webp", "x.webp"},        {"x.mp4", "x.mp4"},
        {"x.webm", "x.webm"}, {"f/", "f/"},       {"g/", "g/frame-00001.png"},
    };
    WritePpm(Path("other.ppm"), MakeTexture(64, 48, 4));
    for (const auto &c : kCases) {
        SCOPED_TRACE(c[1]);
        ASSERT_EQ(Render(c[0], 2).nExitCode, 0);
        std::string sTarget = Path(c[1]);
        bool bFolder = sTarget.back() == '/';
        std::string sBytes = bFolder ? "" : ReadFileBytes(sTarget);
        ASSERT_EQ(chmod(sTarget.c_str(), bFolder ? 0555 : 0444), 0);
        ToolRun run = Render(c[0], 3, {}, "other.ppm");
        EXPECT_EQ(run.nExitCode, 1);
        EXPECT_NE(run.sErr.find("cannot write " + sTarget + ": it is read-only"), std::string::npos)
            << run.sErr;
        EXPECT_EQ(ModeOf(sTarget), bFolder ? 0555u : 0444u);
        if (!bFolder) {
            EXPECT_TRUE(ReadFileBytes(sTarget) == sBytes) << "changed";
        }
        if (c[0][1] == '/') {
            EXPECT_FALSE(FileExists(Path(std::string(c[0]) + "frame-00003.png")));
        }
        EXPECT_EQ(Temps(FolderOf(sDir, c[0])), std::vector<std::string>());
        // Writable but private: replaced, and still private.
        ASSERT_EQ(chmod(sTarget.c_str(), bFolder ? 0700 : 0600), 0);
        run = Render(c[0], 3, {}, "other.ppm");
        EXPECT_EQ(run.nExitCode, 0) << run.sErr;
        EXPECT_EQ(ModeOf(sTarget), bFolder ? 0700u : 0600u);
        if (!bFolder) {
            EXPECT_TRUE(ReadFileBytes(sTarget) != sBytes) << "not replaced";
        }
    }
}

// Missing folders are made for every kind, however deep.
TEST_F(OutputFiles, MissingFoldersAreMadeForEveryKind) {
    int nKind = 0;
    for (const char *pszOut : kEveryKind) {
        SCOPED_TRACE(pszOut);
        std::string sOut = "new" + std::to_string(++nKind) + "/a/b/" + pszOut;
        ToolRun run = Render(sOut, 2);
        ASSERT_EQ(run.nExitCode, 0) << run.sErr;
        if (sOut.back() == '/') {
            EXPECT_EQ(ListDir(Path(sOut)),
                      (std::vector<std::string>{"frame-00000.png", "frame-00001.png",
                                                "frame-00002.png"}));
        } else {
            EXPECT_GT(ReadFileBytes(Path(sOut)).size(), 100u);
        }
    }
    // A file in the way of a folder is still an error.
    ToolRun run = Render("picture.ppm/x.png", 2);
    EXPECT_EQ(run.nExitCode, 1);
    EXPECT_NE(run.sErr.find("Not a directory"), std::string::npos) << run.sErr;
}

// Frame files are encoded on the threads --threads gives, and the folder's
// bytes are the same for every count (a picture big enough for row bands,
// ticks enough to fill the ring of frames in flight several times).
TEST_F(OutputFiles, FrameFolderHasTheSameBytesForEveryThreadCount) {
    WritePpm(Path("picture.ppm"), MakeTexture(300, 200, 8));
    const std::vector<std::string> kScript = {"--click", "0:150,100", "--right-click",
                                              "5",       "--click",   "9:20,180"};
    std::vector<std::string> args = kScript;
    args.insert(args.end(), {"--threads", "1"});
    ASSERT_EQ(Render("t1/", 40, args).nExitCode, 0);
    std::vector<std::string> names = ListDir(Path("t1"));
    ASSERT_EQ(names.size(), 41u);
    for (const std::string &sName : names) {
        ASSERT_EQ(ReadPng(Path("t1/" + sName)).nWidth, 300) << sName;
    }
    for (const char *pszThreads : {"2", "5", "16"}) {
        SCOPED_TRACE(pszThreads);
        std::string sOut = std::string("t") + pszThreads + "/";
        args = kScript;
        args.insert(args.end(), {"--threads", pszThreads});
        ASSERT_EQ(Render(sOut, 40, args).nExitCode, 0);
        ASSERT_EQ(ListDir(Path(sOut)), names);
        for (const std::string &sName : names) {
            EXPECT_EQ(ReadFileBytes(Path(sOut + sName)), ReadFileBytes(Path("t1/" + sName)))
                << sName;
        }
    }
}

}  // namespace
