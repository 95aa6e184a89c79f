// SPDX-License-Identifier: MIT
// One scripted run of the shell. The idle hook of the headless loop does all
// the driving: after start-up and after each tick it reads the client area,
// posts the events due after that tick, and after the last tick posts
// WM_CLOSE so WinMain ends the way it does for a user.
#include "render_run.h"

#include <memory>
#include <thread>
#include <vector>

#include "band_pool.h"
#include "pelluna/headless.h"
#include "picture_resource.h"
#include "ripple_random.h"
#include "shell.h"

namespace {

// Screen of the virtual display; only the window's placement depends on it.
const int kScreenWidth = 1920;
const int kScreenHeight = 1080;

// Pictures this large are stepped and rendered in row bands on several
// threads; below, handing the bands over costs more than it gains.
const long long kMinThreadedCells = 1 << 19;

// Everything the idle hook needs.
struct RunState {
    const RenderArgs *pArgs;
    const Picture *pPicture;
    bool bEveryFrame;  // read the window after every tick, not only the last
    RENDER_FRAME_FN pfnFrame;
    void *pUser;
    const RenderInput *pInput;
    unsigned nFrames = 0;   // frames delivered; the next one is of this tick
    size_t nNextEvent = 0;  // first event not yet posted
    bool bDone = false;     // WM_CLOSE posted, or the window is gone
    bool bFailed = false;
    std::string sError;
    std::vector<uint8_t> frame;  // the client area, read once per tick
};

void Stop(RunState *pState, HWND hwnd, const std::string &sError) {
    if (!sError.empty() && !pState->bFailed) {
        pState->bFailed = true;
        pState->sError = sError;
    }
    pState->bDone = true;
    if (hwnd != NULL) PostMessageA(hwnd, WM_CLOSE, 0, 0);
}

bool DeliverFrame(RunState *pState, HWND hwnd, unsigned nTick) {
    if (!pState->bEveryFrame && nTick != pState->pArgs->nTicks) {
        return pState->pfnFrame(pState->pUser, nTick, 0, 0, nullptr, 0, &pState->sError);
    }
    HEADLESS_WINDOW_INFO info;
    if (!HeadlessGetWindowInfo(hwnd, &info)) return false;
    int w = (int)(info.rcClient.right - info.rcClient.left);
    int h = (int)(info.rcClient.bottom - info.rcClient.top);
    const Picture *pPicture = pState->pPicture;
    if (w < 1 || h < 1 || (pPicture && (w != pPicture->nWidth || h != pPicture->nHeight))) {
        pState->sError = "the window's client area is " + std::to_string(w) + " x " +
                         std::to_string(h) + ", not the picture's size";
        return false;
    }
    int nStride = (w * 3 + 3) & ~3;
    pState->frame.resize((size_t)nStride * (size_t)h);
    if (!HeadlessReadClient(hwnd, pState->frame.data(), nStride)) {
        pState->sError = "the window's client area could not be read";
        return false;
    }
    return pState->pfnFrame(pState->pUser, nTick, w, h, pState->frame.data(), nStride,
                            &pState->sError);
}

void PostEventsAfter(RunState *pState, HWND hwnd, unsigned nTick) {
    const std::vector<RenderEvent> &events = pState->pArgs->events;
    for (; pState->nNextEvent < events.size(); ++pState->nNextEvent) {
        const RenderEvent &event = events[pState->nNextEvent];
        if (event.nTick != nTick) break;
        HeadlessPostMouse(hwnd, event.bRight ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, event.x, event.y);
    }
}

// The loop has nothing to do: after start-up, a tick, or handled input.
void OnIdle(void *pUser) {
    RunState *pState = static_cast<RunState *>(pUser);
    if (pState->bDone) return;
    HWND hwnd = HeadlessLastWindow();
    if (hwnd == NULL) return Stop(pState, NULL, "the window closed before the last frame");
    unsigned nTick = HeadlessTicks();
    if (nTick + 1 == pState->nFrames) return;  // input of this tick handled; frame taken
    if (nTick != pState->nFrames) {
        return Stop(pState, hwnd, "tick " + std::to_string(pState->nFrames) + " was missed");
    }
    if (!DeliverFrame(pState, hwnd, nTick)) return Stop(pState, hwnd, pState->sError);
    ++pState->nFrames;
    if (pState->pInput) pState->pInput->pfnAfterTick(pState->pInput->pUser, nTick);
    PostEventsAfter(pState, hwnd, nTick);
    if (nTick == pState->pArgs->nTicks) Stop(pState, hwnd, "");
}

// Threads for the tick: as asked (or one per core) for a big picture, else one.
unsigned ThreadCount(const RenderArgs &args, const Picture *pPicture) {
    if (!pPicture || (long long)pPicture->nWidth * pPicture->nHeight < kMinThreadedCells) return 1;
    return args.nThreads != 0 ? args.nThreads : DefaultThreadCount();
}

// The whole run, on the thread that will own the window.
void RunOnThisThread(RunState *pState, int *pnExitCode) {
    HeadlessReset(kScreenWidth, kScreenHeight);
    if (pState->pInput) RippleSetRandomState(pState->pInput->uRandom);
    const Picture *pPicture = pState->pPicture;
    if (pPicture != nullptr) {
        HeadlessSetBitmapResource(kPictureResource, pPicture->nWidth, pPicture->nHeight,
                                  pPicture->bgr.data(), pPicture->nStride);
    }
    // The shell reads the kernel, the start mode and the drops at start-up.
    g_Ripple = RIPPLE();
    PlatformSetShellSettings(&pState->pArgs->shell);
    std::unique_ptr<BandPool> pPool;
    unsigned nThreads = ThreadCount(*pState->pArgs, pPicture);
    if (nThreads > 1) {
        pPool.reset(new BandPool(nThreads));
        pPool->Attach(&g_Ripple);
    }
    HeadlessSetIdleHook(OnIdle, pState);
    char szCmdLine[] = "";
    *pnExitCode = WinMain(GetModuleHandleA(NULL), NULL, szCmdLine, SW_SHOWNORMAL);
    HeadlessSetIdleHook(NULL, NULL);
    PlatformSetShellSettings(NULL);
    RippleSetBandRunner(&g_Ripple, NULL, NULL, 0);  // the pool ends here
}

}  // namespace

bool RenderRun(const RenderArgs &args, const Picture *pPicture, bool bEveryFrame,
               RENDER_FRAME_FN pfnFrame, void *pUser, std::string *pError,
               const RenderInput *pInput) {
    RunState state;
    state.pInput = pInput;
    state.bEveryFrame = bEveryFrame;
    state.pArgs = &args;
    state.pPicture = pPicture;
    state.pfnFrame = pfnFrame;
    state.pUser = pUser;
    int nExitCode = -1;
    std::thread worker(RunOnThisThread, &state, &nExitCode);
    worker.join();
    if (state.bFailed) {
        *pError = state.sError;
        return false;
    }
    if (nExitCode != 0 || state.nFrames != args.nTicks + 1) {
        *pError = "the demonstration ended after " + std::to_string(state.nFrames) + " of " +
                  std::to_string(args.nTicks + 1) + " frames with exit code " +
                  std::to_string(nExitCode);
        return false;
    }
    return true;
}
