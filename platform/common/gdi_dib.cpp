// GetDIBits and SetDIBits between screen-format bitmaps and BI_RGB DIBs of
// 24 or 32 bits per pixel, top-down from scan line 0, or bottom-up from any
// scan line (scan line 0 is the bottom row).
#include "gdi.h"
#include "pixel_rows.h"

namespace {

// The DIB rows that match hbm, or false for anything this stand-in does not convert.
struct DIB_JOB {
    BITMAP_REC *pbm;
    int nBits;
    size_t cbStride;
    int nStart;  // first scan line
    int nLines;  // rows transferred
    bool bTopDown;
};

bool PlanDib(HBITMAP hbm, UINT start, UINT cLines, const void *pBits, const BITMAPINFO *pbmi,
             UINT usage, DIB_JOB *pJob) {
    if (pBits == NULL || pbmi == NULL || usage != DIB_RGB_COLORS) return false;
    const BITMAPINFOHEADER &bih = pbmi->bmiHeader;
    BITMAP_REC *pbm = FindBitmap(hbm);
    if (pbm == NULL || bih.biSize < sizeof(BITMAPINFOHEADER) || bih.biPlanes != 1 ||
        bih.biCompression != BI_RGB || (bih.biBitCount != 24 && bih.biBitCount != 32) ||
        bih.biWidth != pbm->cx || bih.biHeight == 0 || bih.biHeight == INT32_MIN) {
        return false;
    }
    bool bTopDown = bih.biHeight < 0;
    if (bTopDown && start != 0) return false;
    int64_t nDibLines = bTopDown ? -(int64_t)bih.biHeight : bih.biHeight;
    int64_t nLast = nDibLines < pbm->cy ? nDibLines : pbm->cy;  // scan lines both have
    if ((int64_t)start >= nLast) return false;
    int64_t n = cLines;
    if (n > nLast - (int64_t)start) n = nLast - (int64_t)start;
    pJob->pbm = pbm;
    pJob->nBits = bih.biBitCount;
    pJob->cbStride = DibStride(pbm->cx, bih.biBitCount);
    pJob->nStart = (int)start;
    pJob->nLines = (int)n;
    pJob->bTopDown = bTopDown;
    return true;
}

// Bitmap row of DIB scan line i: top-down lines count from the top, bottom-up from the bottom.
uint32_t *BitmapRow(const DIB_JOB *pJob, int i) {
    int y = pJob->bTopDown ? i : pJob->pbm->cy - 1 - (pJob->nStart + i);
    return pJob->pbm->pPixels + (size_t)y * (size_t)pJob->pbm->cx;
}

}  // namespace

int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits,
                     BITMAPINFO *lpbmi, UINT usage) {
    DIB_JOB job;
    if (FindDc(hdc) == NULL || !PlanDib(hbm, start, cLines, lpvBits, lpbmi, usage, &job)) return 0;
    BYTE *pRow = static_cast<BYTE *>(lpvBits);
    for (int i = 0; i < job.nLines; ++i, pRow += job.cbStride) {
        RowToDib(BitmapRow(&job, i), pRow, job.pbm->cx, job.nBits);
    }
    return job.nLines;
}

int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const VOID *lpBits,
                     const BITMAPINFO *lpbmi, UINT ColorUse) {
    DIB_JOB job;
    if (hdc != NULL && FindDc(hdc) == NULL) return 0;
    if (!PlanDib(hbm, start, cLines, lpBits, lpbmi, ColorUse, &job)) return 0;
    if (job.pbm->bStock) return 0;  // the shared default bitmap stays as it is
    const BYTE *pRow = static_cast<const BYTE *>(lpBits);
    for (int i = 0; i < job.nLines; ++i, pRow += job.cbStride) {
        RowFromDib(pRow, BitmapRow(&job, i), job.pbm->cx, job.nBits);
    }
    return job.nLines;
}
