// SPDX-License-Identifier: MIT
// The animation writers on their own, over the same 30 frames: a textured
// picture with rings of displaced pixels growing over it, as drops make.
// The lossless WebP writer is measured beside libwebp's one-call lossless
// encoder at its defaults (what the writer used before), on the same
// rectangles, so the ratio of the two is the writer's speed-up.
#include <benchmark/benchmark.h>
#include <webp/encode.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame_change.h"
#include "image_write.h"

namespace {

const int kFrames = 30;

struct Clip {
    int w, h;
    std::vector<std::vector<uint8_t>> frames;  // packed RGB
};

uint32_t Hash(int x, int y, int k) {
    uint32_t n = (uint32_t)x * 73856093u ^ (uint32_t)y * 19349663u ^ (uint32_t)k * 83492791u;
    n ^= n >> 13;
    return n * 0x5bd1e995u >> 24;
}

// The still picture: colour gradients with a soft texture, as a photo has.
uint8_t Base(int w, int h, int x, int y, int k) {
    int nTexture = (int)(Hash(x, y, k) + Hash(x + 1, y, k) + Hash(x, y + 1, k)) / 24;
    int n = k == 0 ? x * 200 / w : k == 1 ? 30 + y * 160 / h : 90 + (x + y) * 60 / (w + h);
    return (uint8_t)(n + nTexture);
}

// Frame n: five drops, one every fifth frame, each a ring growing by 3
// pixels a frame inside which pixels show the picture 3 pixels aside.
std::vector<uint8_t> MakeFrame(int w, int h, int n) {
    std::vector<uint8_t> rgb((size_t)w * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int sx = x;
            for (int nDrop = 0; nDrop < 5 && nDrop * 5 <= n; ++nDrop) {
                int dx = x - w * (1 + 2 * nDrop) / 11, dy = y - h * (2 + nDrop) / 8;
                int r = 3 * (n - 5 * nDrop) + 4, r2 = dx * dx + dy * dy;
                if (r2 < r * r && r2 > (r - 6) * (r - 6)) sx = x + 3 < w ? x + 3 : x - 3;
            }
            for (int k = 0; k < 3; ++k) rgb[((size_t)y * w + x) * 3 + k] = Base(w, h, sx, y, k);
        }
    }
    return rgb;
}

const Clip &GetClip(int w, int h) {
    static Clip clips[2];
    Clip &clip = clips[w > 320];
    if (clip.frames.empty()) {
        clip.w = w;
        clip.h = h;
        for (int n = 0; n < kFrames; ++n) clip.frames.push_back(MakeFrame(w, h, n));
    }
    return clip;
}

int Width(const benchmark::State &state) { return state.range(0) ? 1000 : 320; }
int Height(const benchmark::State &state) { return state.range(0) ? 900 : 224; }

void BM_Gif(benchmark::State &state) {
    const Clip &clip = GetClip(Width(state), Height(state));
    for (auto _ : state) {
        FILE *pFile = std::tmpfile();
        std::string sError;
        GifWriter *pGif = GifBegin(pFile, clip.w, clip.h, &sError);
        for (const std::vector<uint8_t> &frame : clip.frames) {
            RgbImage image = {clip.w, clip.h, frame.data()};
            GifAddFrame(pGif, image, 3, &sError);
        }
        GifEnd(pGif, &sError);
        state.counters["bytes"] = (double)std::ftell(pFile);
        std::fclose(pFile);
    }
}

// range(1): threads; range(2): quality, or -1 for lossless.
void BM_Webp(benchmark::State &state) {
    const Clip &clip = GetClip(Width(state), Height(state));
    for (auto _ : state) {
        FILE *pFile = std::tmpfile();
        std::string sError;
        WebpWriter *pWebp = WebpBegin(pFile, clip.w, clip.h, (int)state.range(2),
                                      (unsigned)state.range(1), &sError);
        for (int n = 0; n < kFrames; ++n) {
            RgbImage image = {clip.w, clip.h, clip.frames[(size_t)n].data()};
            WebpAddFrame(pWebp, image, n * 30, &sError);
        }
        WebpEnd(pWebp, kFrames * 30, &sError);
        state.counters["bytes"] = (double)std::ftell(pFile);
        std::fclose(pFile);
    }
}

// The same rectangles through WebPEncodeLosslessRGBA, one thread.
void BM_WebpLibwebpDefaults(benchmark::State &state) {
    const Clip &clip = GetClip(Width(state), Height(state));
    std::vector<std::vector<uint8_t>> rects;
    std::vector<FrameRect> areas;
    for (int n = 0; n < kFrames; ++n) {
        const uint8_t *pPrevious = n ? clip.frames[(size_t)n - 1].data() : nullptr;
        const uint8_t *pRgb = clip.frames[(size_t)n].data();
        FrameRect rc = ChangedRect(pPrevious, pRgb, clip.w, clip.h, 3);
        if (rc.Empty()) rc = {0, 0, 1, 1};
        std::vector<uint8_t> rgba;
        for (int y = rc.top; y < rc.bottom; ++y) {
            for (int x = rc.left; x < rc.right; ++x) {
                size_t i = ((size_t)y * clip.w + x) * 3;
                bool bSame = pPrevious && std::memcmp(pPrevious + i, pRgb + i, 3) == 0;
                for (int k = 0; k < 3; ++k) rgba.push_back(pRgb[i + (size_t)k]);
                rgba.push_back(bSame ? 0 : 255);
            }
        }
        rects.push_back(rgba);
        areas.push_back(rc);
    }
    for (auto _ : state) {
        size_t nBytes = 0;
        for (size_t n = 0; n < rects.size(); ++n) {
            int cx = areas[n].right - areas[n].left, cy = areas[n].bottom - areas[n].top;
            uint8_t *pOut = nullptr;
            nBytes += WebPEncodeLosslessRGBA(rects[n].data(), cx, cy, cx * 4, &pOut);
            WebPFree(pOut);
        }
        state.counters["bytes"] = (double)nBytes;
    }
}

// Size 0: 320 x 224, 1: 1000 x 900.
BENCHMARK(BM_Gif)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebpLibwebpDefaults)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Webp)
    ->Args({0, 1, -1})
    ->Args({0, 4, -1})
    ->Args({0, 1, 80})
    ->Args({1, 1, -1})
    ->Args({1, 4, -1})
    ->Args({1, 1, 80})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
