// SPDX-License-Identifier: MIT
// DIB transfers: GetDIBits and SetDIBits on a 3 x 3 screen-compatible
// bitmap, across scan-line ranges, DIB sizes unlike the bitmap's, bit
// depths, row padding and the header query.
#include <string.h>

#include "transcript.h"

namespace {

const int kSide = 3;

// Pixel (x, y) of the pattern, as DIB bytes blue, green, red.
void PatternPixel(int x, int y, BYTE *p) {
    p[0] = (BYTE)(0x10 * y + x + 1);
    p[1] = (BYTE)(p[0] + 0x40);
    p[2] = (BYTE)(p[0] + 0x80);
}

size_t Stride(LONG w, int nBits) { return (size_t)((w * nBits + 31) / 32) * 4; }

// A kSide x kSide bitmap of the screen's format holding the pattern.
HBITMAP PatternBitmap(HDC hdcScreen) {
    HBITMAP hbm = CreateCompatibleBitmap(hdcScreen, kSide, kSide);
    BYTE rows[kSide * 12];
    memset(rows, 0, sizeof(rows));
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) PatternPixel(x, y, rows + 12 * y + 3 * x);
    }
    BITMAPINFO bmi = DibInfo(kSide, -kSide, 24);
    SetDIBits(NULL, hbm, 0, kSide, rows, &bmi, DIB_RGB_COLORS);
    return hbm;
}

// The whole bitmap, top-down, 24 bits.
const char *ReadAll(HDC hdc, HBITMAP hbm) {
    BYTE rows[kSide * 12];
    memset(rows, 0xAA, sizeof(rows));
    BITMAPINFO bmi = DibInfo(kSide, -kSide, 24);
    GetDIBits(hdc, hbm, 0, kSide, rows, &bmi, DIB_RGB_COLORS);
    return Hex(rows, sizeof(rows));
}

struct DIB_CASE {
    const char *pszName;
    LONG biWidth;
    LONG biHeight;  // negative: top-down
    WORD nBits;
    UINT uStart;
    UINT cLines;
};

// Scan lines count from the bottom whatever the DIB's orientation; a DIB
// taller or shorter than the bitmap, or narrower or wider, is one more
// picture of a different size that GDI clips or pads.
const DIB_CASE kCases[] = {
    {"full_topdown", 3, -3, 24, 0, 3},  {"full_bottomup", 3, 3, 24, 0, 3},
    {"topdown_0_2", 3, -3, 24, 0, 2},   {"topdown_1_2", 3, -3, 24, 1, 2},
    {"bottomup_1_1", 3, 3, 24, 1, 1},   {"bottomup_1_5", 3, 3, 24, 1, 5},
    {"tall_topdown", 3, -5, 24, 0, 5},  {"tall_bottomup", 3, 5, 24, 0, 5},
    {"short_topdown", 3, -2, 24, 0, 2}, {"short_bottomup", 3, 2, 24, 0, 2},
    {"narrow", 2, -3, 24, 0, 3},        {"wide", 4, -3, 24, 0, 3},
    {"bits32", 3, -3, 32, 0, 3},        {"bits16", 3, -3, 16, 0, 3},
};

// A start at or past the DIB's last line copies nothing. Wine returns 1
// for some of these; the documented result is the number of lines copied,
// and 0 is failure. The documentation holds.
void PastTheEnd(HDC hdc, HBITMAP hbm) {
    const UINT kStarts[] = {3, 4};
    for (UINT uStart : kStarts) {
        BITMAPINFO bmi = DibInfo(kSide, kSide, 24);
        BYTE buf[36];
        memset(buf, 0xAA, sizeof(buf));
        int r = GetDIBits(hdc, hbm, uStart, 1, buf, &bmi, DIB_RGB_COLORS);
        OutMarked("dib.get start_%u: ret=%d", uStart, r);
        Out("dib.get start_%u untouched: bytes=%s", uStart, Hex(buf, sizeof(buf)));
        r = SetDIBits(hdc, hbm, uStart, 1, buf, &bmi, DIB_RGB_COLORS);
        OutMarked("dib.set start_%u: ret=%d", uStart, r);
        Out("dib.set start_%u unchanged: bitmap=%s", uStart, ReadAll(hdc, hbm));
    }
}

void GetCases(HDC hdc, HBITMAP hbm) {
    for (const DIB_CASE &c : kCases) {
        BITMAPINFO bmi = DibInfo(c.biWidth, c.biHeight, c.nBits);
        BYTE buf[96];
        memset(buf, 0xAA, sizeof(buf));
        LONG nRows = c.biHeight < 0 ? -c.biHeight : c.biHeight;
        size_t cb = Stride(c.biWidth, c.nBits) * (size_t)nRows;
        int r = GetDIBits(hdc, hbm, c.uStart, c.cLines, buf, &bmi, DIB_RGB_COLORS);
        Out("dib.get %s: ret=%d bytes=%s", c.pszName, r, Hex(buf, cb));
    }
}

// Each case's DIB holds bytes 0x01, 0x02, ... (a different colour per
// pixel), written into a black bitmap, which is then read back whole.
void SetCases(HDC hdc, HDC hdcScreen) {
    for (const DIB_CASE &c : kCases) {
        HBITMAP hbm = CreateCompatibleBitmap(hdcScreen, kSide, kSide);
        BYTE buf[96];
        for (size_t i = 0; i < sizeof(buf); ++i) buf[i] = (BYTE)(i + 1);
        BITMAPINFO bmi = DibInfo(c.biWidth, c.biHeight, c.nBits);
        int r = SetDIBits(hdc, hbm, c.uStart, c.cLines, buf, &bmi, DIB_RGB_COLORS);
        Out("dib.set %s: ret=%d bitmap=%s", c.pszName, r, ReadAll(hdc, hbm));
        DeleteObject(hbm);
    }
}

// With lpvBits NULL and a bit count of 0, GetDIBits describes the bitmap.
void HeaderQuery(HDC hdc, HBITMAP hbm) {
    BITMAPINFO bmi;
    memset(&bmi, 0, sizeof(bmi));
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    int r = GetDIBits(hdc, hbm, 0, kSide, NULL, &bmi, DIB_RGB_COLORS);
    const BITMAPINFOHEADER &h = bmi.bmiHeader;
    Out("dib.query: ok=%d width=%ld height=%ld planes=%u bits=%u compression=%lu image=%lu", r != 0,
        (long)h.biWidth, (long)h.biHeight, h.biPlanes, h.biBitCount, (unsigned long)h.biCompression,
        (unsigned long)h.biSizeImage);
    bmi = DibInfo(kSide, kSide, 24);
    r = GetDIBits(hdc, hbm, 0, kSide, NULL, &bmi, DIB_RGB_COLORS);
    Out("dib.query24: ok=%d image=%lu", r != 0, (unsigned long)bmi.bmiHeader.biSizeImage);
}

// The documentation asks that the bitmap not be selected into a DC during
// either transfer; what GDI does anyway is recorded here.
void SelectedBitmap(HDC hdcScreen) {
    HBITMAP hbm = PatternBitmap(hdcScreen);
    HDC hdcMem = CreateCompatibleDC(hdcScreen);
    HGDIOBJ hOld = SelectObject(hdcMem, hbm);
    BYTE row[12] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0};
    BITMAPINFO bmi = DibInfo(kSide, -1, 24);
    int r = SetDIBits(hdcMem, hbm, 0, 1, row, &bmi, DIB_RGB_COLORS);
    Out("dib.selected set: ret=%d", r);
    BITMAPINFO bmiAll = DibInfo(kSide, -kSide, 24);
    BYTE rows[kSide * 12];
    memset(rows, 0xAA, sizeof(rows));
    r = GetDIBits(hdcMem, hbm, 0, kSide, rows, &bmiAll, DIB_RGB_COLORS);
    Out("dib.selected get: ret=%d bytes=%s", r, Hex(rows, sizeof(rows)));
    SelectObject(hdcMem, hOld);
    DeleteDC(hdcMem);
    DeleteObject(hbm);
}

}  // namespace

void RunDibTransfers(void) {
    HDC hdcScreen = GetDC(NULL);
    HDC hdc = CreateCompatibleDC(hdcScreen);
    HBITMAP hbm = PatternBitmap(hdcScreen);
    GetCases(hdc, hbm);
    SetCases(hdc, hdcScreen);
    PastTheEnd(hdc, hbm);
    HeaderQuery(hdc, hbm);
    SelectedBitmap(hdcScreen);
    DeleteObject(hbm);
    DeleteDC(hdc);
    ReleaseDC(NULL, hdcScreen);
}
