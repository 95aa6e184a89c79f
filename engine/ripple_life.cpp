// SPDX-License-Identifier: MIT
// Building a surface from a picture and releasing it.
#include <stdint.h>
#include <string.h>

#include "pelluna/ripple.h"
#include "ripple_life.h"
#include "ripple_still.h"

namespace {

// Refuses pictures whose buffers could not be addressed: every size and
// index stays below 2^31, so nothing overflows, on 32-bit hosts too. The
// stride is checked first so that the products below fit in 64 bits.
bool SizesFit(LONG w, LONG h) {
    const int64_t kMax = INT32_MAX;
    // DIB rows are padded to a multiple of 4 bytes: width 5 needs 15, and (15 + 3) & ~3 gives 16.
    int64_t stride = ((int64_t)w * 3 + 3) & ~(int64_t)3;
    return stride <= kMax && stride * h <= kMax && (int64_t)w * h * 4 <= kMax;
}

// Reports no failure itself: a block that could not be had stays NULL, and RippleInit tests the
// pointers afterwards.
void AllocateBuffers(RIPPLE *p) {
    HANDLE hHeap = GetProcessHeap();
    SIZE_T cbMap = (SIZE_T)p->nWidth * (SIZE_T)p->nHeight * sizeof(LONG);
    SIZE_T cbPixels = (SIZE_T)p->nStride * (SIZE_T)p->nHeight;
    p->pCurHeights = (LONG *)HeapAlloc(hHeap, 0, cbMap);
    p->pOldHeights = (LONG *)HeapAlloc(hHeap, 0, cbMap);
    // HeapAlloc with no flags leaves the contents undefined, and the step reads both maps, so they
    // must start flat.
    if (p->pCurHeights) memset(p->pCurHeights, 0, cbMap);
    if (p->pOldHeights) memset(p->pOldHeights, 0, cbMap);
    p->pSrcBits = (BYTE *)HeapAlloc(hHeap, 0, cbPixels);
    p->pDstBits = (BYTE *)HeapAlloc(hHeap, 0, cbPixels);
    SIZE_T cbStill = (SIZE_T)p->nWidth * (SIZE_T)p->nHeight * sizeof(DWORD);
    p->pStillPixels = (DWORD *)HeapAlloc(hHeap, 0, cbStill);
}

// Reads the picture twice: the untouched source and the first frame's base.
void ReadPicture(RIPPLE *p, HDC hdc, HBITMAP hbmPicture) {
    HDC hdcPicture = CreateCompatibleDC(hdc);
    SelectObject(hdcPicture, hbmPicture);
    // The caller's hdc ends here, so RippleInit fetches another one to present the first frame.
    ReleaseDC(p->hwnd, hdc);
    UINT cLines = (UINT)p->nHeight;
    if (p->pSrcBits)
        GetDIBits(hdcPicture, hbmPicture, 0, cLines, p->pSrcBits, &p->bmi, DIB_RGB_COLORS);
    // The render never writes the outermost ring, so the frame keeps the ring that this read puts
    // there.
    if (p->pDstBits)
        GetDIBits(hdcPicture, hbmPicture, 0, cLines, p->pDstBits, &p->bmi, DIB_RGB_COLORS);
    DeleteDC(hdcPicture);
}

void FreeBlock(HANDLE hHeap, void *pBlock) {
    if (pBlock) HeapFree(hHeap, 0, pBlock);
}

}  // namespace

void RippleDescribeFrame(RIPPLE *p) {
    memset(&p->bmi, 0, sizeof(p->bmi));
    p->bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    p->bmi.bmiHeader.biWidth = p->nWidth;
    p->bmi.bmiHeader.biHeight = -p->nHeight;  // rows top to bottom
    p->bmi.bmiHeader.biPlanes = 1;
    p->bmi.bmiHeader.biBitCount = 24;
    p->bmi.bmiHeader.biCompression = BI_RGB;
}

// Returns 0 on success, 1 on failure. The order matters: AllocateBuffers needs the sizes and
// stride, and ReadPicture needs bmi. The early returns come before anything is created, so they
// have nothing to release.
int RippleInit(RIPPLE *pRipple, HWND hwnd, HBITMAP hbmPicture, UINT uPeriod, BOOL bWide) {
    if (bWide) pRipple->dwFlags |= RF_WIDE;
    pRipple->hwnd = hwnd;
    BITMAP stBmp;
    if (!GetObjectA(hbmPicture, sizeof(stBmp), &stBmp)) return 1;
    // 3 x 3 is the smallest picture with an inner pixel, one that has neighbours on all four
    // sides.
    if (stBmp.bmWidth < 3 || stBmp.bmHeight < 3) return 1;
    if (!SizesFit(stBmp.bmWidth, stBmp.bmHeight)) return 1;
    pRipple->nWidth = stBmp.bmWidth;
    pRipple->nHeight = stBmp.bmHeight;
    pRipple->nStride = (stBmp.bmWidth * 3 + 3) & ~3;

    HDC hdc = GetDC(hwnd);
    pRipple->hdcMem = CreateCompatibleDC(hdc);
    pRipple->hbmFrame = CreateCompatibleBitmap(hdc, pRipple->nWidth, pRipple->nHeight);
    SelectObject(pRipple->hdcMem, pRipple->hbmFrame);
    AllocateBuffers(pRipple);
    RippleDescribeFrame(pRipple);
    ReadPicture(pRipple, hdc, hbmPicture);

    if (!pRipple->hdcMem || !pRipple->pSrcBits || !pRipple->pDstBits || !pRipple->pCurHeights ||
        !pRipple->pOldHeights || !pRipple->pStillPixels) {
        RippleFree(pRipple);
        return 1;
    }
    RippleFillStill(pRipple);
    // The record's address serves as the timer's id and RippleTimerProc casts it back, so the
    // record must not move while the timer runs.
    SetTimer(hwnd, (UINT_PTR)pRipple, uPeriod, RippleTimerProc);
    // RippleRender returns at once without RF_ACTIVE, so the flag is set before the first frame.
    pRipple->dwFlags |= RF_ACTIVE | RF_RENDERED;
    RippleRender(pRipple);
    hdc = GetDC(hwnd);
    RipplePresent(pRipple, hdc, TRUE);
    ReleaseDC(hwnd, hdc);
    return 0;
}

// Copes with a half-built surface, since NULL members are skipped. The DC goes before the bitmap
// because GDI does not delete a bitmap still selected into one.
void RippleFree(RIPPLE *pRipple) {
    if (pRipple->hdcMem) DeleteDC(pRipple->hdcMem);
    if (pRipple->hbmFrame) DeleteObject(pRipple->hbmFrame);
    pRipple->hdcMem = NULL;
    pRipple->hbmFrame = NULL;
    HANDLE hHeap = GetProcessHeap();
    FreeBlock(hHeap, pRipple->pSrcBits);
    FreeBlock(hHeap, pRipple->pDstBits);
    FreeBlock(hHeap, pRipple->pCurHeights);
    FreeBlock(hHeap, pRipple->pOldHeights);
    FreeBlock(hHeap, pRipple->pStillPixels);
    pRipple->pSrcBits = NULL;
    pRipple->pDstBits = NULL;
    pRipple->pCurHeights = NULL;
    pRipple->pOldHeights = NULL;
    pRipple->pStillPixels = NULL;
    KillTimer(pRipple->hwnd, (UINT_PTR)pRipple);
}
