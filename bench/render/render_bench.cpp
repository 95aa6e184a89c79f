// SPDX-License-Identifier: MIT
// Whole runs of pelluna-render: `--ticks 1000 --out x.png` on the embedded
// picture and on a 1920 x 1080 one, process start and PNG writing included.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "run_render.h"

namespace {

// Times complete runs of the renderer as a child process, once on its built-in picture and once on
// a generated PPM. Both benchmarks go through Render, which hands RunRender the same tick count
// and output path in each iteration. The scratch directory is shared: the first ScratchDir call
// creates it and registers its removal.
const int kTicks = 1000;

std::string g_sDir;  // scratch directory, removed at exit

void RemoveScratch(void) {
    unlink((g_sDir + "/large.ppm").c_str());
    unlink((g_sDir + "/x.png").c_str());
    // rmdir removes only an empty directory, so each file put there needs its own unlink above.
    rmdir(g_sDir.c_str());
}

std::string ScratchDir(void) {
    if (g_sDir.empty()) {
        const char *pszBase = std::getenv("TMPDIR");
        g_sDir =
            std::string(pszBase && *pszBase ? pszBase : "/tmp") + "/pelluna-render-bench-XXXXXX";
        if (mkdtemp(&g_sDir[0]) == nullptr) std::abort();
        std::atexit(RemoveScratch);
    }
    return g_sDir;
}

// A 1920 x 1080 binary PPM of noise-like colours, made once.
std::string LargePicture(void) {
    std::string sPath = ScratchDir() + "/large.ppm";
    std::ofstream out(sPath, std::ios::binary);
    out << "P6\n1920 1080\n255\n";
    uint32_t n = 12345;
    std::vector<char> row(1920 * 3);
    for (int y = 0; y < 1080; ++y) {
        for (char &c : row) {
            n = n * 1664525u + 1013904223u;
            // The top byte is taken because the low bits of such a generator repeat after short
            // cycles.
            c = (char)(n >> 24);
        }
        out.write(row.data(), (std::streamsize)row.size());
    }
    return sPath;
}

void Render(benchmark::State &state, const std::string &sPicture) {
    std::vector<std::string> args = {"--ticks", std::to_string(kTicks), "--out",
                                     ScratchDir() + "/x.png"};
    if (!sPicture.empty()) args.insert(args.begin(), {"--picture", sPicture});
    for (auto _ : state) {
        if (!RunRender(args)) {
            state.SkipWithError("pelluna-render failed");
            return;
        }
    }
    state.counters["ticks/s"] =
        benchmark::Counter(kTicks, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RenderEmbedded(benchmark::State &state) { Render(state, ""); }
void BM_Render1920x1080(benchmark::State &state) {
    // Static, so the file is written on the first call and outside the timed loop.
    static const std::string sPicture = LargePicture();
    Render(state, sPicture);
}

// Real time, because the work happens in a child process, which this process's CPU time would not
// count.
BENCHMARK(BM_RenderEmbedded)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Render1920x1080)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
