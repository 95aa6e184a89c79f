// SPDX-License-Identifier: MIT
#include "shell_run.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <thread>

namespace {

// Idle calls allowed after the last step before the run counts as stalled.
const unsigned kStallIdles = 200;
// Exit code of a run the harness had to cut off.
const int kStalledExit = 77;

// Lives on the stack of RunOnThisThread, so the idle hook that points to it must be removed before
// that function returns.
typedef struct tagRUN_STATE {
    SHELL_RUN *pRun;
    unsigned nIdleAfterSteps;  // idle calls since the last step ran
} RUN_STATE;

void OnIdle(void *pUser) {
    RUN_STATE *pState = static_cast<RUN_STATE *>(pUser);
    SHELL_RUN *pRun = pState->pRun;
    if (pRun->nStepsRun < pRun->steps.size()) {
        // The counter moves on before the step's body runs, so idling again from inside a step
        // would start the next one, not repeat this one.
        pRun->steps[pRun->nStepsRun++](HeadlessLastWindow());
        return;
    }
    // The 201st idle call after the last step cuts the run off. Posting a quit message ends the
    // loop without destroying the window, so the surface is freed here. bStalled keeps this from
    // happening twice.
    if (++pState->nIdleAfterSteps > kStallIdles && !pRun->bStalled) {
        pRun->bStalled = true;
        RippleFree(&g_Ripple);
        PostQuitMessage(kStalledExit);
    }
}

void RunOnThisThread(SHELL_RUN *pRun) {
    // The reset comes before setup so that it cannot wipe out the failures setup plans. The first
    // count comes after setup, so what setup creates is not mistaken for a leak.
    HeadlessReset(pRun->cxScreen, pRun->cyScreen);
    g_Ripple = RIPPLE{};
    if (pRun->setup) pRun->setup();
    RUN_STATE state = {pRun, 0};
    HeadlessSetIdleHook(OnIdle, &state);
    pRun->before = CountLive();
    char szCmdLine[] = "";
    pRun->nExitCode = WinMain(GetModuleHandleA(NULL), NULL, szCmdLine, SW_SHOWNORMAL);
    pRun->after = CountLive();
    HeadlessSetIdleHook(NULL, NULL);
    if (pRun->finish) pRun->finish();
}

uint32_t Le32(const BYTE *p) {
    // The casts come before the shifts: a byte of 0x80 or more shifted by 24 would overflow int.
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

}  // namespace

LIVE_COUNTS CountLive(void) {
    return {HeadlessLiveGdiObjects(), HeadlessLiveHeapBlocks(), HeadlessLiveTimers()};
}

void RunShell(SHELL_RUN *pRun) {
    // A fresh thread: the random generator is per thread and starts anew.
    std::thread worker(RunOnThisThread, pRun);
    // The caller may read the results only after this join.
    worker.join();
}

ShellStep PressKey(UINT vk, BOOL bAlt) {
    // Captured by value, because the step runs long after PressKey has returned.
    return [vk, bAlt](HWND hwnd) { HeadlessPostKey(hwnd, vk, bAlt); };
}

ShellStep PostClose(void) {
    return [](HWND hwnd) { PostMessageA(hwnd, WM_CLOSE, 0, 0); };
}

ShellStep WaitTick(void) {
    return [](HWND) {};
}

PICTURE LoadVeskFile(void) {
    // Starts out empty with zero sizes, and is returned like that on any failure, so callers check
    // w and h.
    PICTURE pic;
    FILE *f = fopen(PELLUNA_VESK_BMP, "rb");
    if (!f) return pic;
    std::vector<BYTE> file;
    BYTE buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) file.insert(file.end(), buf, buf + n);
    fclose(f);
    // BITMAPFILEHEADER + BITMAPINFOHEADER, 24-bit, rows bottom-up.
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return pic;
    uint32_t off = Le32(&file[10]);
    int w = (int)Le32(&file[18]);
    int h = (int)Le32(&file[22]);
    // Rows are rounded up to a multiple of 4 bytes: 321 pixels need 963 bytes and take 964.
    int nStride = (w * 3 + 3) & ~3;
    if (w <= 0 || h <= 0 || file.size() < off + (size_t)nStride * (size_t)h) return pic;
    pic.w = w;
    pic.h = h;
    pic.nStride = nStride;
    pic.bgr.resize((size_t)nStride * (size_t)h);
    // Turns the rows over: with h = 224, row 0 comes from file row 223.
    for (int y = 0; y < h; ++y) {
        memcpy(&pic.bgr[(size_t)y * (size_t)nStride],
               &file[off + (size_t)(h - 1 - y) * (size_t)nStride], (size_t)nStride);
    }
    return pic;
}

std::vector<BYTE> ReadClient(HWND hwnd, int h, int nStride) {
    std::vector<BYTE> out((size_t)nStride * (size_t)h, 0);
    // An empty result means the read failed, so check the size before indexing.
    if (!HeadlessReadClient(hwnd, out.data(), nStride)) out.clear();
    return out;
}
