// SPDX-License-Identifier: MIT
// A frame folder beside a GIF and a WebP of the same run, and PNG's
// compression settings on that run's frames.
//
// The run: 60 ticks of a 640 x 400 photo-like picture (smooth gradients,
// soft shapes and sensor-like noise, made here), the whole process, at 1
// thread and at several. Rounds are interleaved and the medians compared,
// so the ratios hold on a busy machine where the times do not.
//   frames_bench [ROUNDS] [THREADS...]     (default 5 rounds, 1 and 4 threads)
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "image_write.h"
#include "run_render.h"

namespace {

// The frame folder holds kTicks + 1 files, because the picture before the first tick is frame 0.
const int kWidth = 640, kHeight = 400, kTicks = 60;

// Global because the exit handler that removes the folder can take no arguments.
std::string g_sDir;

// Runs at exit, so the folder goes away on main's failure returns as well as on success. A failed
// removal is only reported.
void RemoveScratch(void) {
    std::string sCommand = "rm -rf '" + g_sDir + "'";
    if (std::system(sCommand.c_str()) != 0)
        std::fprintf(stderr, "cannot remove %s\n", g_sDir.c_str());
}

// Gradients and soft shapes with noise of a few levels, as a photo has.
std::vector<uint8_t> PhotoLike(void) {
    std::vector<uint8_t> rgb((size_t)kWidth * kHeight * 3);
    // A fixed seed yields the same noise on each run, so sizes and times refer to the same
    // picture.
    uint32_t nSeed = 20261221;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            double u = (double)x / kWidth, v = (double)y / kHeight;
            // A soft bump that peaks at 1 at u = 0.6, v = 0.4, which is pixel (384, 160), and
            // fades with distance. The colours below weight it differently per channel; red there
            // is 60 + 84 + 50 = 194 before noise.
            double dBlob = std::exp(-((u - 0.6) * (u - 0.6) + (v - 0.4) * (v - 0.4)) * 12);
            double aColour[3] = {60 + 140 * u + 50 * dBlob, 80 + 90 * v + 30 * std::sin(7 * u),
                                 150 - 100 * v + 60 * dBlob * std::cos(5 * v)};
            for (int k = 0; k < 3; ++k) {
                // A linear congruential step that wraps modulo 2^32. The noise comes from the top
                // byte because the low bits of such a generator repeat after short periods.
                nSeed = nSeed * 1664525u + 1013904223u;
                // Maps the byte to -4..4: a top byte of 200 leaves remainder 2 and gives -2.
                int nNoise = (int)((nSeed >> 24) % 9) - 4;
                double d = aColour[k] + nNoise;
                // Clamping comes before the cast, since converting a double outside the range of
                // uint8_t is undefined.
                rgb[((size_t)y * kWidth + x) * 3 + (size_t)k] =
                    (uint8_t)std::min(255.0, std::max(0.0, d));
            }
        }
    }
    return rgb;
}

// A drawing: a few flat colours in bands and a disc, as a logo has.
std::vector<uint8_t> Drawing(void) {
    std::vector<uint8_t> rgb((size_t)kWidth * kHeight * 3);
    const uint8_t kColours[4][3] = {{250, 250, 245}, {30, 60, 140}, {240, 180, 20}, {20, 20, 20}};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            int dx = x - kWidth / 2, dy = y - kHeight / 2;
            // The first match wins: the disc of radius 120 covers the band, and the band covers
            // the stripes. Pixel (165, 300) lies outside the disc and below row 133, and 165 % 160
            // = 5 is under 8, so it gets the stripe colour 3.
            int n = dx * dx + dy * dy < 120 * 120 ? 2 : y < kHeight / 3 ? 1 : x % 160 < 8 ? 3 : 0;
            for (int k = 0; k < 3; ++k)
                rgb[((size_t)y * kWidth + x) * 3 + (size_t)k] = kColours[n][k];
        }
    }
    return rgb;
}

// Writes a binary PPM: a short text header, then three bytes a pixel with no row padding. The
// returned path is what the runs take as --picture.
std::string WritePicture(const char *pszName, const std::vector<uint8_t> &rgb) {
    std::string sPath = g_sDir + "/" + pszName;
    FILE *pFile = std::fopen(sPath.c_str(), "wb");
    std::fprintf(pFile, "P6\n%d %d\n255\n", kWidth, kHeight);
    std::fwrite(rgb.data(), 1, rgb.size(), pFile);
    std::fclose(pFile);
    return sPath;
}

// Seconds the program took with args, or -1 if it failed.
double Run(std::vector<std::string> args) {
    // The steady clock does not jump when the system time is adjusted, so a difference cannot be
    // negative and -1 stays free to mean failure.
    auto tStart = std::chrono::steady_clock::now();
    bool bOk = RunRender(std::move(args));
    std::chrono::duration<double> d = std::chrono::steady_clock::now() - tStart;
    return bOk ? d.count() : -1;
}

// Sorts its own copy, leaving the caller's order alone. It needs at least one value, which main
// ensures by refusing fewer than one round; five values give v[2], and an even count gives the
// upper of the two middle ones.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Lets du add up a file or a whole folder. Only the leading number of its output is read, and a
// failure to start it or to parse the number yields 0.
uint64_t Bytes(const std::string &sPath) {
    std::string sCommand = "du -sb --apparent-size '" + sPath + "'";
    FILE *pPipe = popen(sCommand.c_str(), "r");
    unsigned long long n = 0;
    if (pPipe == nullptr || std::fscanf(pPipe, "%llu", &n) != 1) n = 0;
    if (pPipe != nullptr) pclose(pPipe);
    return n;
}

// The outputs at each thread count, interleaved, and the ratios; a.png,
// the last frame alone, is what the run costs without writing every frame.
bool CompareOutputs(const std::string &sPicture, int nRounds, const std::vector<int> &threads) {
    // The order matters: the table's columns and the last ratio, aMedian[3] / aMedian[1], refer to
    // these places.
    const char *const kOuts[] = {"a.png", "a.gif", "a.webp", "f/"};
    const int nOuts = 4;
    std::printf("60 ticks of a %d x %d photo-like picture, medians of %d interleaved rounds\n\n",
                kWidth, kHeight, nRounds);
    std::printf("| --threads | a.png | a.gif | a.webp | f/ (61 PNGs) | f/ : a.gif |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (int nThreads : threads) {
        std::vector<double> times[nOuts];
        // Each round runs the four outputs once, so a slow spell of the machine touches them alike
        // instead of falling on one of them.
        for (int nRound = 0; nRound < nRounds; ++nRound) {
            for (int i = 0; i < nOuts; ++i) {
                double d =
                    Run({"--picture", sPicture, "--ticks", std::to_string(kTicks), "--threads",
                         std::to_string(nThreads), "--out", g_sDir + "/" + kOuts[i]});
                // Stopping here keeps the -1 out of the medians.
                if (d < 0) {
                    std::fprintf(stderr, "pelluna-render failed writing %s\n", kOuts[i]);
                    return false;
                }
                times[i].push_back(d);
            }
        }
        double aMedian[nOuts];
        for (int i = 0; i < nOuts; ++i) aMedian[i] = Median(times[i]);
        std::printf("| %d | %.2f s | %.2f s | %.2f s | %.2f s | %.2f |\n", nThreads, aMedian[0],
                    aMedian[1], aMedian[2], aMedian[3], aMedian[3] / aMedian[1]);
        // A row can take long to measure, so it is pushed out at once even when stdout is a pipe
        // or file.
        std::fflush(stdout);
    }
    // Every run reuses the same output names, so these are the sizes left by the last round of the
    // last thread count. The f/ folder is also read later by CompareSettings.
    std::printf("\nbytes: a.gif %llu, a.webp %llu, f/ %llu\n\n",
                (unsigned long long)Bytes(g_sDir + "/a.gif"),
                (unsigned long long)Bytes(g_sDir + "/a.webp"),
                (unsigned long long)Bytes(g_sDir + "/f"));
    return true;
}

// Decodes a PNG into packed 8-bit RGB. An empty result means failure; if the header cannot be
// read, *pw and *ph are left untouched.
std::vector<uint8_t> ReadPng(const std::string &sPath, int *pw, int *ph) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> rgb;
    if (!png_image_begin_read_from_file(&image, sPath.c_str())) return rgb;
    // The format must be set between the two read calls: PNG_IMAGE_SIZE depends on it, giving 640
    // * 400 * 3 = 768000 bytes for a frame of the photo-like run.
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for rows without padding. Clearing the buffer turns a half-decoded
    // picture into the empty result callers test for.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) rgb.clear();
    *pw = (int)image.width;
    *ph = (int)image.height;
    return rgb;
}

// The frames of a frame folder of the run, packed RGB.
struct Frames {
    // One size serves the whole set; each frame read overwrites it, so the frames are taken to be
    // equally large.
    int w = 0, h = 0;
    std::vector<std::vector<uint8_t>> rgb;
};

// Reads frame-00000.png to frame-00060.png, both ends included. The name is appended directly, so
// sDir must end in a slash. It stops at the first unreadable frame, leaving the earlier ones in
// pFrames.
bool ReadFrames(const std::string &sDir, Frames *pFrames) {
    for (int n = 0; n <= kTicks; ++n) {
        char szName[32];
        std::snprintf(szName, sizeof szName, "frame-%05d.png", n);
        pFrames->rgb.push_back(ReadPng(sDir + szName, &pFrames->w, &pFrames->h));
        if (pFrames->rgb.back().empty()) return false;
    }
    return true;
}

// Milliseconds and bytes a frame of one setting, best of three.
bool Measure(const Frames &frames, const PngSettings &settings, double *pdMs, double *pdBytes) {
    double dBest = 1e9;
    long nBytes = 0;
    for (int nTry = 0; nTry < 3; ++nTry) {
        // Reset on each try, so the byte count covers one pass over the frames and not the sum of
        // three.
        nBytes = 0;
        auto tStart = std::chrono::steady_clock::now();
        for (const std::vector<uint8_t> &rgb : frames.rgb) {
            // Each frame gets its own temporary file, as in a frame folder; creating and closing
            // it is part of the measured time.
            FILE *pFile = std::tmpfile();
            std::string sError;
            // The image only points at the frame's pixels, which stay owned by frames during the
            // write.
            RgbImage image = {frames.w, frames.h, rgb.data()};
            if (!WritePngWith(pFile, image, settings, &sError)) return false;
            // Writing starts at the beginning of an empty file, so the position afterwards is the
            // PNG's length.
            nBytes += std::ftell(pFile);
            std::fclose(pFile);
        }
        std::chrono::duration<double> d = std::chrono::steady_clock::now() - tStart;
        // The fastest try is kept, as the one least disturbed by other work on the machine.
        dBest = std::min(dBest, d.count());
    }
    *pdMs = dBest * 1000 / (double)frames.rgb.size();
    *pdBytes = (double)nBytes / (double)frames.rgb.size();
    return true;
}

struct Setting {
    const char *pszName;
    PngSettings settings;
};

// Every setting on the frames of three runs: the photo-like picture's
// (f/), the embedded picture's (e/) and a drawing's (d/), one thread.
bool CompareSettings(const std::string &sDrawing) {
    Frames photo, embedded, drawing;
    // The f/ frames must already be there from CompareOutputs; only e/ and d/ are made here.
    // Leaving out --picture selects the embedded picture. The chain stops at the first failure, so
    // no folder is read unless both runs succeeded.
    if (Run({"--ticks", std::to_string(kTicks), "--out", g_sDir + "/e/"}) < 0 ||
        Run({"--picture", sDrawing, "--ticks", std::to_string(kTicks), "--out", g_sDir + "/d/"}) <
            0 ||
        !ReadFrames(g_sDir + "/f/", &photo) || !ReadFrames(g_sDir + "/e/", &embedded) ||
        !ReadFrames(g_sDir + "/d/", &drawing)) {
        return false;
    }
    // The still's settings must stay first, because the first row measured becomes the base for
    // the size columns.
    const Setting kSettings[] = {
        {"6, filtered, adaptive (a still's)", kPngStill},
        {"9, filtered, adaptive", {9, Z_FILTERED, PNG_ALL_FILTERS}},
        {"3, filtered, adaptive", {3, Z_FILTERED, PNG_ALL_FILTERS}},
        {"1, filtered, adaptive", {1, Z_FILTERED, PNG_ALL_FILTERS}},
        {"1, filtered, sub", {1, Z_FILTERED, PNG_FILTER_SUB}},
        {"1, filtered, paeth", {1, Z_FILTERED, PNG_FILTER_PAETH}},
        {"RLE, adaptive", {1, Z_RLE, PNG_ALL_FILTERS}},
        {"RLE, paeth", {1, Z_RLE, PNG_FILTER_PAETH}},
        {"RLE, up", {1, Z_RLE, PNG_FILTER_UP}},
        {"RLE, sub", {1, Z_RLE, PNG_FILTER_SUB}},
        {"RLE, none", {1, Z_RLE, PNG_FILTER_NONE}},
        {"Huffman only, adaptive", {1, Z_HUFFMAN_ONLY, PNG_ALL_FILTERS}},
        {"Huffman only, paeth", {1, Z_HUFFMAN_ONLY, PNG_FILTER_PAETH}},
        {"Huffman only, sub", {1, Z_HUFFMAN_ONLY, PNG_FILTER_SUB}},
        {"0 (stored), none", {0, Z_DEFAULT_STRATEGY, PNG_FILTER_NONE}},
    };
    std::printf(
        "PNG settings on the frames of the run (photo-like, %d x %d), of the same ticks "
        "on the embedded picture (%d x %d) and on a drawing (%d x %d), one thread, best of "
        "3; sizes against a still's settings\n\n",
        photo.w, photo.h, embedded.w, embedded.h, drawing.w, drawing.h);
    std::printf(
        "| zlib level, strategy, filters | photo: ms a frame | size | embedded: ms | size "
        "| drawing: ms | size |\n|---|---|---|---|---|---|---|\n");
    const Frames *const apSets[3] = {&photo, &embedded, &drawing};
    double adBase[3] = {0, 0, 0};
    for (const Setting &setting : kSettings) {
        // Marks the row whose settings match kPngFrame, so the label follows that constant when it
        // changes.
        bool bChosen = std::memcmp(&setting.settings, &kPngFrame, sizeof kPngFrame) == 0;
        std::printf("| %s%s", setting.pszName, bChosen ? " (frame files')" : "");
        for (int i = 0; i < 3; ++i) {
            double dMs, dBytes;
            if (!Measure(*apSets[i], setting.settings, &dMs, &dBytes)) return false;
            // Zero means no base yet, so the first setting fills it for each picture and prints
            // 1.00. With a base of 500000 bytes, a later 600000 prints 1.20.
            if (adBase[i] == 0) adBase[i] = dBytes;
            std::printf(" | %.1f | %.2f", dMs, dBytes / adBase[i]);
        }
        std::printf(" |\n");
        std::fflush(stdout);
    }
    std::printf(
        "\na frame in bytes at a still's settings: photo %.0f, embedded %.0f, drawing "
        "%.0f\n",
        adBase[0], adBase[1], adBase[2]);
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    int nRounds = argc > 1 ? std::atoi(argv[1]) : 5;
    std::vector<int> threads;
    // Arguments after the round count are thread counts: "3 1 8" means three rounds at 1 and at 8
    // threads.
    for (int i = 2; i < argc; ++i) threads.push_back(std::atoi(argv[i]));
    if (threads.empty()) threads = {1, 4};
    const char *pszBase = std::getenv("TMPDIR");
    g_sDir = std::string(pszBase && *pszBase ? pszBase : "/tmp") + "/pelluna-frames-bench-XXXXXX";
    // The round count is tested first, so a bad one, including text that atoi reads as 0, creates
    // no folder. mkdtemp replaces the X characters in place, which turns g_sDir into the real
    // path.
    if (nRounds < 1 || mkdtemp(&g_sDir[0]) == nullptr) return 1;
    // Registered only once the folder exists, so the removal command is not run on the unfilled
    // template.
    std::atexit(RemoveScratch);
    std::string sPicture = WritePicture("photo.ppm", PhotoLike());
    // The order is needed: CompareOutputs produces the f/ folder that CompareSettings reads. The
    // drawing is written only if the first comparison succeeds.
    if (!CompareOutputs(sPicture, nRounds, threads) ||
        !CompareSettings(WritePicture("drawing.ppm", Drawing()))) {
        return 1;
    }
    return 0;
}
