// SPDX-License-Identifier: MIT
// Sequences of calls into the Win32 stand-in: windows, DCs, bitmaps, DIB
// transfers, blits, timers, messages and heap blocks, with live, stale and
// bogus handles alike. Buffers passed in are always as large as the call's
// own arguments say, as Win32 requires of its callers.
#include <stdio.h>
#include <stdlib.h>

#include <utility>

#include <vector>

#include "fuzz_bytes.h"
#include "pelluna/headless.h"
#include "platform_control.h"

namespace {

// Handles made so far, live or not; a draw picks one, a stale one or a bogus value.
struct Handles {
    std::vector<HWND> windows;
    std::vector<HDC> dcs;
    std::vector<std::pair<HWND, HDC>> windowDcs;  // from GetDC, for ReleaseDC
    std::vector<HBITMAP> bitmaps;
    std::vector<void *> blocks;
};

// Taken once in LLVMFuzzerInitialize after a reset and compared after the reset that ends each
// input, so both sides are measured in the same state.
unsigned g_nGdiObjects, g_nHeapBlocks;  // live before any input

// One byte decides the draw, and nothing checks that the handle is still live. 255 is tested
// before the empty list, so a bogus value can come up even when nothing has been made. Otherwise
// the byte wraps round the list: with 3 handles, 10 picks v[1].
template <typename H>
H Pick(const std::vector<H> &v, FuzzBytes *pIn) {
    uint8_t n = FuzzU8(pIn);
    if (n == 255) return (H)(uintptr_t)FuzzU32(pIn);  // bogus
    if (n == 254 || v.empty()) return (H)NULL;
    return v[n % v.size()];
}

LRESULT CALLBACK FuzzProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, uMsg, wParam, lParam);
}

// Does nothing; it is here so that SetTimer and a WM_TIMER's lParam have a real procedure to call.
VOID CALLBACK FuzzTimer(HWND, UINT, UINT_PTR, DWORD) {}

void MakeWindow(Handles *pH, FuzzBytes *pIn) {
    // An odd byte gives a plain visible popup; an even one takes all 32 style bits from the input.
    DWORD dwStyle = FuzzU8(pIn) & 1 ? WS_POPUP | WS_VISIBLE : FuzzU32(pIn);
    int x = FuzzInt(pIn), y = FuzzInt(pIn);
    int cx = FuzzRange(pIn, -8, 300), cy = FuzzRange(pIn, -8, 300);
    // The result is stored unchecked, so a failed creation leaves its return value in the list for
    // later draws. The parent comes from the same list and may be stale or bogus.
    pH->windows.push_back(CreateWindowExA(FuzzU32(pIn), "FuzzWindow", "fuzz", dwStyle, x, y, cx, cy,
                                          Pick(pH->windows, pIn), NULL, GetModuleHandleA(NULL),
                                          NULL));
}

// A DIB transfer whose buffer holds exactly the rows its header describes.
void DibTransfer(Handles *pH, FuzzBytes *pIn, bool bGet) {
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = FuzzU8(pIn) & 1 ? FuzzU32(pIn) : sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = FuzzRange(pIn, -4, 80);
    // INT32_MIN has no positive counterpart in 32 bits, so it gets its own draw, and the row count
    // below takes it as 0 instead of negating it.
    bmi.bmiHeader.biHeight = FuzzU8(pIn) == 0 ? INT32_MIN : FuzzRange(pIn, -80, 80);
    bmi.bmiHeader.biPlanes = (WORD)(FuzzU8(pIn) & 1 ? 1 : FuzzU8(pIn));
    bmi.bmiHeader.biBitCount = (WORD)(FuzzU8(pIn) & 1 ? 24 : 32);
    bmi.bmiHeader.biCompression = FuzzU8(pIn) & 1 ? BI_RGB : FuzzU8(pIn);
    // May be far more than the height; the buffer is sized by the smaller of the two.
    UINT nLines = FuzzU8(pIn) & 1 ? FuzzU32(pIn) : (UINT)FuzzU8(pIn);
    int64_t nWidth = bmi.bmiHeader.biWidth > 0 ? bmi.bmiHeader.biWidth : 0;
    int64_t nRows = bmi.bmiHeader.biHeight == INT32_MIN ? 0 : bmi.bmiHeader.biHeight;
    if (nRows < 0) nRows = -nRows;
    if (nRows > (int64_t)nLines) nRows = nLines;
    // Rows are padded to 4 bytes: 5 pixels at 24 bits are 15 bytes, rounded up to 16. The one byte
    // added to the buffer keeps it from being empty when the width or the row count is 0.
    int64_t cbStride = (nWidth * bmi.bmiHeader.biBitCount / 8 + 3) & ~int64_t(3);
    std::vector<BYTE> bits((size_t)(cbStride * nRows) + 1);
    for (BYTE &b : bits) b = FuzzU8(pIn);
    UINT uStart = FuzzU8(pIn) == 0 ? 1 : 0;
    // 7 is neither DIB_RGB_COLORS nor DIB_PAL_COLORS, so now and then the call gets an invalid
    // usage.
    UINT uUsage = FuzzU8(pIn) == 0 ? 7 : DIB_RGB_COLORS;
    HBITMAP hbm = Pick(pH->bitmaps, pIn);
    HDC hdc = Pick(pH->dcs, pIn);
    if (bGet) {
        GetDIBits(hdc, hbm, uStart, nLines, bits.data(), &bmi, uUsage);
    } else {
        SetDIBits(hdc, hbm, uStart, nLines, bits.data(), &bmi, uUsage);
    }
}

// Up to n turns of the message loop; a wait skips the virtual clock ahead to
// the next timer. Never waits when nothing can arrive.
void Pump(int n) {
    // Checked before each GetMessageA, because that call blocks when no message or timer is due to
    // come.
    for (int i = 0; i < n && (PlatformHasWork() || HeadlessLiveTimers() != 0); ++i) {
        MSG msg;
        // 0 means WM_QUIT and -1 an error; either ends the pump early.
        if (GetMessageA(&msg, NULL, 0, 0) <= 0) break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// One byte modulo 20 picks the call, so 30 runs case 10. DIB transfers hold two of the twenty
// values, and 19 falls to the default, the heap calls.
void RunOne(Handles *pH, FuzzBytes *pIn) {
    switch (FuzzU8(pIn) % 20) {
    case 0: MakeWindow(pH, pIn); break;
    case 1: DestroyWindow(Pick(pH->windows, pIn)); break;
    case 2: {
        HWND hwnd = Pick(pH->windows, pIn);
        // The DC goes into both lists: dcs lets other calls draw it, windowDcs keeps its window
        // for the release at the end.
        pH->dcs.push_back(GetDC(hwnd));
        pH->windowDcs.push_back({hwnd, pH->dcs.back()});
        break;
    }
    // Window and DC are drawn apart, so they need not belong together.
    case 3: ReleaseDC(Pick(pH->windows, pIn), Pick(pH->dcs, pIn)); break;
    case 4: pH->dcs.push_back(CreateCompatibleDC(Pick(pH->dcs, pIn))); break;
    case 5: DeleteDC(Pick(pH->dcs, pIn)); break;
    case 6: {
        HDC hdc = Pick(pH->dcs, pIn);
        int cx = FuzzRange(pIn, -4, 96), cy = FuzzRange(pIn, -4, 96);
        pH->bitmaps.push_back(CreateCompatibleBitmap(hdc, cx, cy));
        break;
    }
    case 7: {
        HDC hdc = Pick(pH->dcs, pIn);
        HGDIOBJ h =
            FuzzU8(pIn) & 1 ? (HGDIOBJ)Pick(pH->bitmaps, pIn) : GetStockObject(FuzzInt(pIn));
        SelectObject(hdc, h);
        break;
    }
    case 8: DeleteObject(Pick(pH->bitmaps, pIn)); break;
    case 9: {
        BITMAP bm;
        // Never more than bm holds, so a short count is tried without asking for a write past it.
        int c = FuzzRange(pIn, 0, (int)sizeof bm);
        GetObjectA(Pick(pH->bitmaps, pIn), c, FuzzU8(pIn) & 1 ? &bm : NULL);
        break;
    }
    case 10:
    case 11: DibTransfer(pH, pIn, FuzzU8(pIn) & 1); break;
    case 12: {
        HDC hdcDst = Pick(pH->dcs, pIn), hdcSrc = Pick(pH->dcs, pIn);
        int x = FuzzInt(pIn), y = FuzzInt(pIn), cx = FuzzInt(pIn), cy = FuzzInt(pIn);
        int x1 = FuzzInt(pIn), y1 = FuzzInt(pIn);
        BitBlt(hdcDst, x, y, cx, cy, hdcSrc, x1, y1, FuzzU8(pIn) & 1 ? SRCCOPY : FuzzU32(pIn));
        break;
    }
    case 13: {
        HWND hwnd = Pick(pH->windows, pIn);
        // Kept under 100 ms. With no procedure given, the timer arrives as a WM_TIMER for the
        // window.
        UINT_PTR id = FuzzU32(pIn), uElapse = FuzzU32(pIn) % 100;
        SetTimer(hwnd, id, (UINT)uElapse, FuzzU8(pIn) & 1 ? FuzzTimer : NULL);
        break;
    }
    case 14: KillTimer(Pick(pH->windows, pIn), FuzzU32(pIn)); break;
    case 15: {
        HWND hwnd = Pick(pH->windows, pIn);
        UINT uMsg = FuzzU8(pIn) & 1 ? FuzzU32(pIn) % 0x400 : FuzzU32(pIn);
        WPARAM wParam = FuzzU32(pIn);
        LPARAM lParam = FuzzInt(pIn);
        // A WM_TIMER's lParam is a procedure that dispatch calls, as on Windows.
        if (uMsg == WM_TIMER) lParam = FuzzU8(pIn) & 1 ? (LPARAM)FuzzTimer : 0;
        if (FuzzU8(pIn) & 1) {
            // A posted message waits for a later Pump, if one comes; a sent one reaches the window
            // procedure within the call.
            PostMessageA(hwnd, uMsg, wParam, lParam);
        } else {
            SendMessageA(hwnd, uMsg, wParam, lParam);
        }
        break;
    }
    case 16: Pump(FuzzU8(pIn) % 8); break;
    case 17: {
        HWND hwnd = Pick(pH->windows, pIn);
        RECT rc = {FuzzInt(pIn), FuzzInt(pIn), FuzzInt(pIn), FuzzInt(pIn)};
        InvalidateRect(hwnd, FuzzU8(pIn) & 1 ? &rc : NULL, FuzzU8(pIn) & 1);
        UpdateWindow(hwnd);
        break;
    }
    case 18: {
        HWND hwnd = Pick(pH->windows, pIn);
        int x = FuzzInt(pIn), y = FuzzInt(pIn);
        int cx = FuzzRange(pIn, -8, 300), cy = FuzzRange(pIn, -8, 300);
        SetWindowPos(hwnd, Pick(pH->windows, pIn), x, y, cx, cy, FuzzU32(pIn));
        ShowWindow(hwnd, FuzzInt(pIn));
        break;
    }
    default:
        if (FuzzU8(pIn) & 1) {
            pH->blocks.push_back(HeapAlloc(GetProcessHeap(), FuzzU32(pIn), FuzzU8(pIn)));
        } else {
            // Freed blocks stay in the list, so the same pointer can be freed twice, and the heap
            // handle may be NULL.
            HeapFree(FuzzU8(pIn) & 1 ? GetProcessHeap() : NULL, 0, Pick(pH->blocks, pIn));
        }
        break;
    }
}

}  // namespace

// libFuzzer calls this once, before the first input.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    HeadlessReset(1024, 768);
    g_nGdiObjects = HeadlessLiveGdiObjects();
    g_nHeapBlocks = HeadlessLiveHeapBlocks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData) {
    HeadlessReset(1024, 768);
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = FuzzProc;
    wc.lpszClassName = "FuzzWindow";
    RegisterClassExA(&wc);
    FuzzBytes in = {pData, cbData};
    Handles handles;
    // The cap of 200 calls bounds the time and the handles one input can cost.
    for (int nOps = 0; nOps < 200 && FuzzMore(&in); ++nOps) RunOne(&handles, &in);
    // Give back everything; calls on handles already gone must be harmless.
    for (HDC hdc : handles.dcs) DeleteDC(hdc);
    // These DCs are in dcs too, so DeleteDC has already been tried on them. They are released
    // before their windows are destroyed.
    for (const auto &dc : handles.windowDcs) ReleaseDC(dc.first, dc.second);
    for (HWND hwnd : handles.windows) DestroyWindow(hwnd);
    // Comes after the DCs, since Win32 does not delete a bitmap still selected into one.
    for (HBITMAP hbm : handles.bitmaps) DeleteObject(hbm);
    for (void *p : handles.blocks) HeapFree(GetProcessHeap(), 0, p);
    HeadlessReset(1024, 768);
    // Tests for equality, so freeing too much fails as well as leaking. The differences printed
    // are unsigned: one object too few shows as 4294967295.
    if (HeadlessLiveGdiObjects() != g_nGdiObjects || HeadlessLiveHeapBlocks() != g_nHeapBlocks) {
        fprintf(stderr, "left behind: %u GDI objects, %u heap blocks\n",
                HeadlessLiveGdiObjects() - g_nGdiObjects, HeadlessLiveHeapBlocks() - g_nHeapBlocks);
        abort();
    }
    return 0;
}
