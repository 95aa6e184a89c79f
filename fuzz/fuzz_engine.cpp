// Sequences of engine operations on small random surfaces: drops with any
// arguments, mode changes, steps, renders, presents, ticks, both kernels,
// init and free in any order. Only the engine's own interface is used.
#include <stdlib.h>

#include <vector>

#include "fuzz_bytes.h"
#include "headless.h"
#include "ripple.h"

namespace {

HWND g_hwnd;
unsigned g_nGdiObjects, g_nHeapBlocks;  // live before any input

// A surface of the drawn size and kernel; its picture is deleted at once,
// since the engine keeps its own copy.
int Init(RIPPLE *pRipple, FuzzBytes *pIn) {
    int w = FuzzRange(pIn, 1, 48), h = FuzzRange(pIn, 1, 48);
    std::vector<BYTE> bgr((size_t)((w * 3 + 3) & ~3) * (size_t)h);
    for (BYTE &b : bgr) b = FuzzU8(pIn);
    HBITMAP hbm = HeadlessMakeBitmap(w, h, bgr.data(), (w * 3 + 3) & ~3);
    int nResult = RippleInit(pRipple, g_hwnd, hbm, 30, FuzzU8(pIn) & 1);
    DeleteObject(hbm);
    return nResult;
}

void SetAuto(RIPPLE *pRipple, FuzzBytes *pIn) {
    int nMode = FuzzU8(pIn) & 1 ? FuzzInt(pIn) : FuzzRange(pIn, 0, 3);
    int nRate = FuzzInt(pIn);
    // Storm makes nRate drops a tick: keep a run's length within reason.
    if (nMode == AUTO_STORM) nRate %= 64;
    RippleSetAuto(pRipple, nMode, nRate, FuzzInt(pIn), FuzzInt(pIn));
}

void RunOne(RIPPLE *pRipple, bool *pbLive, FuzzBytes *pIn) {
    switch (FuzzU8(pIn) % 9) {
    case 0: {
        int x = FuzzInt(pIn), y = FuzzInt(pIn), nSize = FuzzInt(pIn), nStrength = FuzzInt(pIn);
        RippleDrop(pRipple, x, y, nSize, nStrength);
        break;
    }
    case 1: RippleStep(pRipple); break;
    case 2: RippleRender(pRipple); break;
    case 3: {
        HDC hdc = GetDC(g_hwnd);
        RipplePresent(pRipple, hdc, FuzzU8(pIn) & 1);
        ReleaseDC(g_hwnd, hdc);
        break;
    }
    case 4: SetAuto(pRipple, pIn); break;
    case 5: RippleTimerProc(g_hwnd, WM_TIMER, (UINT_PTR)pRipple, FuzzU32(pIn)); break;
    case 6: RippleRandom(pRipple, FuzzU32(pIn)); break;
    case 7:
        RippleFree(pRipple);
        *pbLive = false;
        break;
    default:
        if (!*pbLive) *pbLive = Init(pRipple, pIn) == 0;
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    HeadlessReset(1024, 768);
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "FuzzSurface";
    RegisterClassExA(&wc);
    g_hwnd = CreateWindowExA(0, "FuzzSurface", "fuzz", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, NULL,
                             NULL, GetModuleHandleA(NULL), NULL);
    g_nGdiObjects = HeadlessLiveGdiObjects();
    g_nHeapBlocks = HeadlessLiveHeapBlocks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData) {
    FuzzBytes in = {pData, cbData};
    RIPPLE r = {};
    bool bLive = false;
    for (int nOps = 0; nOps < 256 && FuzzMore(&in); ++nOps) RunOne(&r, &bLive, &in);
    RippleFree(&r);
    RippleFree(&r);  // safe to repeat
    // Free gives back everything init took.
    if (HeadlessLiveTimers() != 0 || HeadlessLiveGdiObjects() != g_nGdiObjects ||
        HeadlessLiveHeapBlocks() != g_nHeapBlocks) {
        abort();
    }
    return 0;
}
