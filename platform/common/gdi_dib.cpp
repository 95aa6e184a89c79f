// SPDX-License-Identifier: MIT
// GetDIBits and SetDIBits between screen-format bitmaps and BI_RGB DIBs of
// 16 (5-5-5), 24 or 32 bits per pixel. A DIB's top row lies on the
// bitmap's top row whatever the two heights; scan lines count from the
// DIB's bottom row up, top-down or not. Rows or columns the bitmap lacks
// read as zero and are skipped on writing; a row's padding reads as zero.
#include <string.h>

#include "gdi.h"
#include "pixel_rows.h"

namespace {

const uint64_t kMaxDibBytes = 0x7FFFFFFFu;  // more than a 32-bit process could hand over

// The rows of one transfer, or false for anything this stand-in does not convert.
struct DIB_JOB {
    BITMAP_REC *pbm;
    int nBits;
    size_t cbStride;
    int cx;        // pixels per row that both have
    int nDibRows;  // rows of the whole DIB
    int nStart;    // first scan line
    int nLines;    // scan lines in the buffer
    bool bTopDown;
};

bool ValidHeader(const BITMAPINFO *pbmi, UINT usage) {
    if (pbmi == NULL || usage != DIB_RGB_COLORS) return false;
    const BITMAPINFOHEADER &bih = pbmi->bmiHeader;
    if (bih.biSize < sizeof(BITMAPINFOHEADER) || bih.biPlanes != 1) return false;
    if (bih.biCompression != BI_RGB || bih.biWidth <= 0) return false;
    if (bih.biHeight == 0 || bih.biHeight == INT32_MIN) return false;
    if (bih.biBitCount != 16 && bih.biBitCount != 24 && bih.biBitCount != 32) return false;
    uint64_t nRows = bih.biHeight < 0 ? (uint64_t) - (int64_t)bih.biHeight : (uint64_t)bih.biHeight;
    return (uint64_t)DibStride(1, 32) * (uint64_t)bih.biWidth * nRows <= kMaxDibBytes;
}

bool PlanDib(HBITMAP hbm, UINT start, UINT cLines, const BITMAPINFO *pbmi, UINT usage,
             DIB_JOB *pJob) {
    BITMAP_REC *pbm = FindBitmap(hbm);
    if (pbm == NULL || !ValidHeader(pbmi, usage)) return false;
    const BITMAPINFOHEADER &bih = pbmi->bmiHeader;
    pJob->bTopDown = bih.biHeight < 0;
    pJob->nDibRows = pJob->bTopDown ? -bih.biHeight : bih.biHeight;
    if (start >= (UINT)pJob->nDibRows || cLines == 0) return false;  // no line to copy
    uint64_t n = cLines;
    if (n > (uint64_t)pJob->nDibRows - start) n = (uint64_t)pJob->nDibRows - start;
    pJob->pbm = pbm;
    pJob->nBits = bih.biBitCount;
    pJob->cbStride = DibStride(bih.biWidth, bih.biBitCount);
    pJob->cx = bih.biWidth < pbm->cx ? bih.biWidth : pbm->cx;
    pJob->nStart = (int)start;
    pJob->nLines = (int)n;
    return true;
}

// Bitmap row of buffer row i, or NULL where the bitmap has no such row.
uint32_t *BitmapRow(const DIB_JOB *pJob, int i) {
    int nFromBottom = pJob->bTopDown ? pJob->nLines - 1 - i : i;  // of the buffer's lines
    int y = pJob->nDibRows - 1 - (pJob->nStart + nFromBottom);
    if (y >= pJob->pbm->cy) return NULL;
    return pJob->pbm->pPixels + (size_t)y * (size_t)pJob->pbm->cx;
}

// With no buffer, GetDIBits describes: the bitmap itself for a bit count
// of 0, else the image size of the DIB asked for.
int DescribeDib(HBITMAP hbm, BITMAPINFO *pbmi, UINT usage) {
    BITMAP_REC *pbm = FindBitmap(hbm);
    if (pbm == NULL || pbmi == NULL || pbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    BITMAPINFOHEADER &bih = pbmi->bmiHeader;
    if (bih.biBitCount == 0) {
        // The header only: the colour masks of BI_BITFIELDS are not written.
        DWORD biSize = bih.biSize;
        memset(&bih, 0, sizeof(bih));
        bih.biSize = biSize;
        bih.biWidth = pbm->cx;
        bih.biHeight = pbm->cy;
        bih.biPlanes = 1;
        bih.biBitCount = pbm->bMono ? 1 : 32;
        bih.biCompression = pbm->bMono ? BI_RGB : BI_BITFIELDS;
        bih.biSizeImage = (DWORD)(DibStride(pbm->cx, bih.biBitCount) * (size_t)pbm->cy);
        return 1;
    }
    if (!ValidHeader(pbmi, usage)) return 0;
    LONG nRows = bih.biHeight < 0 ? -bih.biHeight : bih.biHeight;
    bih.biSizeImage = (DWORD)(DibStride(bih.biWidth, bih.biBitCount) * (size_t)nRows);
    return 1;
}

}  // namespace

int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits,
                     BITMAPINFO *lpbmi, UINT usage) {
    if (FindDc(hdc) == NULL) return 0;
    if (lpvBits == NULL) return DescribeDib(hbm, lpbmi, usage);
    DIB_JOB job;
    if (!PlanDib(hbm, start, cLines, lpbmi, usage, &job)) return 0;
    BYTE *pRow = static_cast<BYTE *>(lpvBits);
    size_t cbPixels = (size_t)job.cx * (size_t)(job.nBits / 8);
    int nCopied = 0;
    for (int i = 0; i < job.nLines; ++i, pRow += job.cbStride) {
        const uint32_t *pSrc = BitmapRow(&job, i);
        size_t cbDone = pSrc != NULL ? cbPixels : 0;
        if (pSrc != NULL) {
            RowToDib(pSrc, pRow, job.cx, job.nBits);
            ++nCopied;
        }
        memset(pRow + cbDone, 0, job.cbStride - cbDone);
    }
    return nCopied;
}

int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const VOID *lpBits,
                     const BITMAPINFO *lpbmi, UINT ColorUse) {
    DIB_JOB job;
    if (hdc != NULL && FindDc(hdc) == NULL) return 0;
    if (lpBits == NULL || !PlanDib(hbm, start, cLines, lpbmi, ColorUse, &job)) return 0;
    if (job.pbm->bStock) return 0;  // the shared default bitmap stays as it is
    const BYTE *pRow = static_cast<const BYTE *>(lpBits);
    for (int i = 0; i < job.nLines; ++i, pRow += job.cbStride) {
        uint32_t *pDst = BitmapRow(&job, i);
        if (pDst == NULL) continue;
        RowFromDib(pRow, pDst, job.cx, job.nBits, true);  // a 32-bit DIB's fourth byte stays
        if (job.pbm->bMono) MonoFromDib(pDst, job.cx);
    }
    return job.nLines;
}
