// SPDX-License-Identifier: MIT
// Sequences of engine operations on small random surfaces: drops with any
// arguments, mode changes, steps, renders, presents, ticks, both kernels,
// init and free in any order. Each sequence runs twice, each time on a
// fresh thread (so the generator starts alike): on the scalar path in one
// band, then on a path and a band count the input picks, with the bands run
// in reverse order. Both must give the same heights and frames after every
// operation, and free must give back all that init took.
#include <stdio.h>
#include <stdlib.h>

#include <thread>
#include <vector>

#include "fuzz_bytes.h"
#include "pelluna/headless.h"
#include "pelluna/ripple.h"
#include "pelluna/ripple_simd.h"

namespace {

unsigned g_nGdiObjects, g_nHeapBlocks;  // live before any input

// How one run advances its surfaces.
struct RunConfig {
    const char *pszPath;  // instruction set
    LONG nBands;          // 0: no band runner
};

// The bands one after the other, last first: no band may depend on another.
void RunBandsBackwards(void *, LONG nBands, RIPPLE_BAND_FN pfnBand, void *pArg) {
    for (LONG i = nBands - 1; i >= 0; --i) pfnBand(pArg, i);
}

void Mix(uint64_t *pHash, const void *p, size_t cb) {
    const uint8_t *pb = static_cast<const uint8_t *>(p);
    for (size_t i = 0; i < cb; ++i) *pHash = (*pHash ^ pb[i]) * 1099511628211u;
}

// What the next tick could see: the heights and the frame (without its row
// padding, which nothing writes or reads).
uint64_t Digest(const RIPPLE &r, bool bLive) {
    uint64_t h = 14695981039346656037u;
    Mix(&h, &r.dwFlags, sizeof r.dwFlags);
    Mix(&h, &r.nAutoMode, sizeof(LONG) * 7);  // mode, rate, size, strength, mover position
    if (!bLive) return h;
    size_t nCells = (size_t)r.nWidth * (size_t)r.nHeight;
    Mix(&h, r.pCurHeights, nCells * sizeof(LONG));
    Mix(&h, r.pOldHeights, nCells * sizeof(LONG));
    for (LONG y = 0; y < r.nHeight; ++y) {
        Mix(&h, r.pDstBits + (size_t)y * (size_t)r.nStride, (size_t)r.nWidth * 3);
    }
    return h;
}

struct Run {
    FuzzBytes in;
    RunConfig config;
    HWND hwnd = NULL;
    RIPPLE r = {};
    bool bLive = false;
    std::vector<uint64_t> digests;
};

// A surface of the drawn size and kernel; its picture is deleted at once,
// since the engine keeps its own copy.
void Init(Run *pRun) {
    FuzzBytes *pIn = &pRun->in;
    int w = FuzzRange(pIn, 1, 48), h = FuzzRange(pIn, 1, 48);
    int nStride = (w * 3 + 3) & ~3;
    std::vector<BYTE> bgr((size_t)nStride * (size_t)h);
    for (BYTE &b : bgr) b = FuzzU8(pIn);
    HBITMAP hbm = HeadlessMakeBitmap(w, h, bgr.data(), nStride);
    pRun->bLive = RippleInit(&pRun->r, pRun->hwnd, hbm, 30, FuzzU8(pIn) & 1) == 0;
    DeleteObject(hbm);
    if (pRun->bLive && pRun->config.nBands > 0) {
        RippleSetBandRunner(&pRun->r, RunBandsBackwards, NULL, pRun->config.nBands);
    }
}

void SetAuto(Run *pRun) {
    FuzzBytes *pIn = &pRun->in;
    int nMode = FuzzU8(pIn) & 1 ? FuzzInt(pIn) : FuzzRange(pIn, 0, 3);
    int nRate = FuzzInt(pIn);
    // Storm makes nRate drops a tick: keep a run's length within reason.
    if (nMode == AUTO_STORM) nRate %= 64;
    int nSize = FuzzInt(pIn), nStrength = FuzzInt(pIn);
    RippleSetAuto(&pRun->r, nMode, nRate, nSize, nStrength);
}

void RunOne(Run *pRun) {
    FuzzBytes *pIn = &pRun->in;
    RIPPLE *pRipple = &pRun->r;
    switch (FuzzU8(pIn) % 9) {
    case 0: {
        int x = FuzzInt(pIn), y = FuzzInt(pIn), nSize = FuzzInt(pIn), nStrength = FuzzInt(pIn);
        RippleDrop(pRipple, x, y, nSize, nStrength);
        break;
    }
    case 1: RippleStep(pRipple); break;
    case 2: RippleRender(pRipple); break;
    case 3: {
        HDC hdc = GetDC(pRun->hwnd);
        RipplePresent(pRipple, hdc, FuzzU8(pIn) & 1);
        ReleaseDC(pRun->hwnd, hdc);
        break;
    }
    case 4: SetAuto(pRun); break;
    case 5: RippleTimerProc(pRun->hwnd, WM_TIMER, (UINT_PTR)pRipple, FuzzU32(pIn)); break;
    case 6: RippleRandom(pRipple, FuzzU32(pIn)); break;
    case 7:
        RippleFree(pRipple);
        pRun->bLive = false;
        break;
    default:
        if (!pRun->bLive) Init(pRun);
        break;
    }
}

void RunAll(Run *pRun) {
    pRun->hwnd = CreateWindowExA(0, "FuzzSurface", "fuzz", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64,
                                 NULL, NULL, GetModuleHandleA(NULL), NULL);
    for (int nOps = 0; nOps < 256 && FuzzMore(&pRun->in); ++nOps) {
        RunOne(pRun);
        pRun->digests.push_back(Digest(pRun->r, pRun->bLive));
    }
    // What the presents left in the window, as a person would see it.
    BYTE client[64 * 64 * 3];
    uint64_t h = 0;
    if (HeadlessReadClient(pRun->hwnd, client, 64 * 3)) Mix(&h, client, sizeof client);
    pRun->digests.push_back(h);
    RippleFree(&pRun->r);
    RippleFree(&pRun->r);  // safe to repeat
    DestroyWindow(pRun->hwnd);
}

// The whole sequence on a thread of its own, with its generator fresh.
std::vector<uint64_t> RunOnFreshThread(const uint8_t *pData, size_t cbData, RunConfig config) {
    if (!RippleSimdForce(config.pszPath)) RippleSimdForce(NULL);
    Run run;
    run.in = FuzzBytes{pData, cbData};
    run.config = config;
    std::thread worker(RunAll, &run);
    worker.join();
    return run.digests;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    HeadlessReset(1024, 768);
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "FuzzSurface";
    RegisterClassExA(&wc);
    g_nGdiObjects = HeadlessLiveGdiObjects();
    g_nHeapBlocks = HeadlessLiveHeapBlocks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData) {
    if (cbData < 1) return 0;
    static const char *const kPaths[] = {"sse2", "avx2", "avx512", "scalar"};
    RunConfig other = {kPaths[pData[0] & 3], (LONG)(pData[0] >> 2) % 9};
    std::vector<uint64_t> reference = RunOnFreshThread(pData + 1, cbData - 1, {"scalar", 0});
    std::vector<uint64_t> digests = RunOnFreshThread(pData + 1, cbData - 1, other);
    RippleSimdForce(NULL);
    for (size_t i = 0; i < reference.size(); ++i) {
        if (i >= digests.size() || digests[i] != reference[i]) {
            fprintf(stderr, "operation %zu differs on %s with %ld bands\n", i, other.pszPath,
                    (long)other.nBands);
            abort();
        }
    }
    if (HeadlessLiveTimers() != 0 || HeadlessLiveGdiObjects() != g_nGdiObjects ||
        HeadlessLiveHeapBlocks() != g_nHeapBlocks) {
        fprintf(stderr, "left behind: %u timers, %u GDI objects, %u heap blocks\n",
                HeadlessLiveTimers(), HeadlessLiveGdiObjects() - g_nGdiObjects,
                HeadlessLiveHeapBlocks() - g_nHeapBlocks);
        abort();
    }
    return 0;
}
