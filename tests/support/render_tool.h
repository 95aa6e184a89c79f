// SPDX-License-Identifier: MIT
// Helpers for the tests that run the built pelluna-render: a scratch
// directory, generated pictures, running the program, reading its output.
#ifndef PELLUNA_TESTS_RENDER_TOOL_H
#define PELLUNA_TESTS_RENDER_TOOL_H

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// Packed RGB rows top-down.
struct TestImage {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<uint8_t> rgb;
};

// Output of one run of the program.
struct ToolRun {
    int nExitCode = -1;  // -1 if it did not exit normally
    std::string sOut;    // standard output
    std::string sErr;    // standard error
    long nMaxRssKb = 0;  // the process's peak resident memory
};

// A fresh empty directory; removed with everything in it by RemoveTree.
std::string MakeScratchDir(void);
void RemoveTree(const std::string &sPath);
// Names in a directory, sorted, without "." and "..".
std::vector<std::string> ListDir(const std::string &sDir);
bool FileExists(const std::string &sPath);
std::string ReadFileBytes(const std::string &sPath);
void WriteFileBytes(const std::string &sPath, const std::string &sBytes);

// A picture of noise-like colours from a fixed seed, so every offset shows.
TestImage MakeTexture(int w, int h, uint32_t nSeed);
// Writers for the picture formats the program reads.
void WritePpm(const std::string &sPath, const TestImage &image);
void WritePng(const std::string &sPath, const TestImage &image);
void WritePngWithAlpha(const std::string &sPath, const TestImage &image);
void WriteBmp(const std::string &sPath, const TestImage &image);

// Decodes a PNG; empty image on failure.
TestImage ReadPng(const std::string &sPath);
// Every frame of a WebP animation, fully composed; none if any fails.
std::vector<TestImage> ReadWebpFrames(const std::string &sPath);
// The last of them; empty on failure.
TestImage ReadLastWebpFrame(const std::string &sPath);

// Every frame of a GIF animation as a decoder shows it (frames left in
// place, transparent pixels skipped), in colours and in palette indices;
// on any failure no frames and the reason (giflib's own, or which frame's
// rectangle or indices are wrong).
struct GifFrames {
    std::string sError;
    bool bLocalPalettes = false;  // any frame brings a palette of its own
    std::vector<TestImage> frames;
    std::vector<std::vector<uint8_t>> indices;  // per frame, per pixel
};
GifFrames ReadGifFrames(const std::string &sPath);
// PSNR of a against b in dB over all bytes; 99 when equal.
double Psnr(const TestImage &a, const TestImage &b);

// Mean absolute difference per byte of two images of the same size.
double MeanDifference(const TestImage &a, const TestImage &b);

// The still-water frame: border = picture, inside the 4-3-3-3-3 mean.
TestImage StillWaterFrame(const TestImage &picture);

// Runs pelluna-render with args, standard output and error to files.
ToolRun RunTool(const std::vector<std::string> &args);

// Starts pelluna-render with args, every signal at its default action and
// its output discarded; the caller waits for it. -1 if it cannot start.
pid_t StartTool(const std::vector<std::string> &args);

// One line per frame from ImageMagick's identify with the given format;
// empty when identify is missing or fails.
std::vector<std::string> IdentifyFrames(const std::string &sPath, const char *pszFormat);
bool HaveIdentify(void);
// Frames that ImageMagick reports as looping forever (iterations 0).
unsigned IdentifyLoopForeverFrames(const std::string &sPath);
// Standard output of a shell command, line by line; empty if it fails.
std::vector<std::string> ShellLines(const std::string &sCommand);

#endif  // PELLUNA_TESTS_RENDER_TOOL_H
