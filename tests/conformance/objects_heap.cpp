// SPDX-License-Identifier: MIT
// Objects and heap: bitmap descriptions, stock objects, a memory DC's
// default bitmap, selection rules, BitBlt's edge cases and HeapFree.
#include <stdio.h>
#include <string.h>

#include "transcript.h"

namespace {

// Prints what GetObjectA reports for a bitmap handle. The struct is zeroed first, so a failed call
// prints zeros instead of stack contents. The return value is compared with the struct's size
// rather than printed, because BITMAP holds a pointer and its size differs between 32-bit and
// 64-bit builds.
void DescribeBitmap(const char *pszName, HGDIOBJ h) {
    BITMAP bm;
    memset(&bm, 0, sizeof(bm));
    int r = GetObjectA(h, sizeof(bm), &bm);
    Out("obj.bitmap %s: ret_is_size=%d type=%ld width=%ld height=%ld widthbytes=%ld planes=%u "
        "bits=%u "
        "nobits=%d",
        pszName, r == (int)sizeof(bm), (long)bm.bmType, (long)bm.bmWidth, (long)bm.bmHeight,
        (long)bm.bmWidthBytes, bm.bmPlanes, bm.bmBitsPixel, bm.bmBits == NULL);
}

// One pixel of a bitmap as 24-bit DIB bytes.
const char *PixelOf(HDC hdc, HBITMAP hbm, int x, int y, int cx, int cy) {
    // The result of the whole-bitmap read stays within 1024 bytes for sizes up to 16 x 16, which
    // needs 48 * 16 = 768. A larger bitmap needs a larger buffer.
    static BYTE s_rows[16 * 16 * 4];
    BITMAPINFO bmi = DibInfo(cx, -cy, 24);
    memset(s_rows, 0xAA, sizeof(s_rows));
    GetDIBits(hdc, hbm, 0, (UINT)cy, s_rows, &bmi, DIB_RGB_COLORS);
    // DIB rows are padded to four bytes. For cx = 2, (48 + 31) / 32 = 2 words, so a row takes 8
    // bytes and pixel (1, 1) starts at 8 + 3 = 11. The negative height in bmi makes row 0 the top
    // one, so y counts downwards.
    size_t cbStride = (size_t)((cx * 24 + 31) / 32) * 4;
    return Hex(s_rows + cbStride * (size_t)y + 3 * (size_t)x, 3);
}

void Heap(void) {
    HANDLE hHeap = GetProcessHeap();
    // A request for zero bytes; the pointer it gives is then handed to HeapFree like any other.
    void *p = HeapAlloc(hHeap, 0, 0);
    Out("heap.alloc0: nonnull=%d", p != NULL);
    Out("heap.free0: ret=%d", HeapFree(hHeap, 0, p) != 0);
    // The pointer is optional: freeing NULL is allowed.
    Out("heap.freenull: ret=%d", HeapFree(hHeap, 0, NULL) != 0);
    BYTE *pz = static_cast<BYTE *>(HeapAlloc(hHeap, HEAP_ZERO_MEMORY, 5));
    Out("heap.zero: bytes=%s", Hex(pz, 5));
    HeapFree(hHeap, 0, pz);
}

void StockObjects(void) {
    LOGBRUSH lb;
    // The 0xAA fill makes a field that GetObjectA leaves unwritten recognisable in the output.
    memset(&lb, 0xAA, sizeof(lb));
    int r = GetObjectA(GetStockObject(WHITE_BRUSH), sizeof(lb), &lb);
    Out("obj.stockbrush: ret_is_size=%d style=%u color=%06lx hatch=%lu", r == (int)sizeof(lb),
        lb.lbStyle, (unsigned long)lb.lbColor, (unsigned long)lb.lbHatch);
    // Uses a different stock brush from the one read above. Comparing with 0 turns any nonzero
    // BOOL into 1, so the line doesn't depend on which nonzero value comes back.
    Out("obj.deletestock: ret=%d", DeleteObject(GetStockObject(BLACK_BRUSH)) != 0);
}

// Colours written into a monochrome bitmap, by SetDIBits and by BitBlt.
void MonochromeWrites(HDC hdcScreen) {
    // Eight pixels in blue, green, red order: white, grey 0x80, grey 0x7F, black, white with its
    // blue one lower, then pure blue, green and red. At 24 bytes the row is already a multiple of
    // four, so it has no padding.
    static const BYTE kPixels[] = {0xFF, 0xFF, 0xFF, 0x80, 0x80, 0x80, 0x7F, 0x7F,
                                   0x7F, 0,    0,    0,    0xFE, 0xFF, 0xFF, 0xFF,
                                   0,    0,    0,    0xFF, 0,    0,    0,    0xFF};
    const int n = (int)sizeof(kPixels) / 3;
    HDC hdcMem = CreateCompatibleDC(hdcScreen);
    // A fresh memory DC holds a monochrome bitmap, so a bitmap compatible with it is monochrome
    // too. This has to come before a colour bitmap is selected into hdcMem.
    HBITMAP hbmMono = CreateCompatibleBitmap(hdcMem, n, 1);
    BITMAPINFO bmi = DibInfo(n, 1, 24);
    BYTE row[32];
    SetDIBits(NULL, hbmMono, 0, 1, kPixels, &bmi, DIB_RGB_COLORS);
    memset(row, 0xAA, sizeof(row));
    GetDIBits(hdcMem, hbmMono, 0, 1, row, &bmi, DIB_RGB_COLORS);
    Out("mono.setdibits: bytes=%s", Hex(row, sizeof(kPixels)));
    HBITMAP hbmColour = CreateCompatibleBitmap(hdcScreen, n, 1);
    SetDIBits(NULL, hbmColour, 0, 1, kPixels, &bmi, DIB_RGB_COLORS);
    HDC hdcSrc = CreateCompatibleDC(hdcScreen);
    HGDIOBJ hOldSrc = SelectObject(hdcSrc, hbmColour);
    HGDIOBJ hOld = SelectObject(hdcMem, hbmMono);
    // From colour to monochrome, BitBlt turns pixels equal to the source DC's background colour
    // white and the others black. That background is white by default.
    BitBlt(hdcMem, 0, 0, n, 1, hdcSrc, 0, 0, SRCCOPY);
    // Both bitmaps leave their DCs here, since GetDIBits requires that the bitmap it reads not be
    // selected, and a bitmap should be deselected before it is deleted.
    SelectObject(hdcMem, hOld);
    SelectObject(hdcSrc, hOldSrc);
    memset(row, 0xAA, sizeof(row));
    GetDIBits(hdcMem, hbmMono, 0, 1, row, &bmi, DIB_RGB_COLORS);
    Out("mono.bitblt: bytes=%s", Hex(row, sizeof(kPixels)));
    BITMAPINFO q;
    memset(&q, 0, sizeof(q));
    // With biBitCount left at 0 and no bits pointer, the call below fills in the header only;
    // biSize must be set for it to recognise the structure.
    q.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    int r = GetDIBits(hdcMem, hbmMono, 0, 1, NULL, &q, DIB_RGB_COLORS);
    Out("mono.query: ok=%d bits=%u compression=%lu image=%lu", r != 0, q.bmiHeader.biBitCount,
        (unsigned long)q.bmiHeader.biCompression, (unsigned long)q.bmiHeader.biSizeImage);
    DeleteDC(hdcSrc);
    DeleteDC(hdcMem);
    DeleteObject(hbmColour);
    DeleteObject(hbmMono);
}

void MemoryDcDefaults(HDC hdcScreen) {
    HDC hdcMem = CreateCompatibleDC(hdcScreen);
    HBITMAP hbm = CreateCompatibleBitmap(hdcScreen, 4, 4);
    DescribeBitmap("screen4x4", hbm);
    // SelectObject returns the object it replaces, here the DC's own default bitmap. The handle is
    // kept both to describe it and to put it back.
    HGDIOBJ hDefault = SelectObject(hdcMem, hbm);
    DescribeBitmap("memdc_default", hDefault);
    // The default must be back before the next bitmap is created, because CreateCompatibleBitmap
    // on a memory DC follows whatever bitmap is selected there.
    SelectObject(hdcMem, hDefault);
    HBITMAP hbmMono = CreateCompatibleBitmap(hdcMem, 2, 2);
    DescribeBitmap("from_fresh_memdc", hbmMono);
    DeleteObject(hbmMono);
    HBITMAP hbmZero = CreateCompatibleBitmap(hdcScreen, 0, 0);
    Out("obj.zerosize: nonnull=%d", hbmZero != NULL);
    if (hbmZero != NULL) DescribeBitmap("zerosize", hbmZero);
    DeleteObject(hbmZero);

    // A copy from a DC that still holds its default bitmap.
    HDC hdcDst = CreateCompatibleDC(hdcScreen);
    HGDIOBJ hOld = SelectObject(hdcDst, hbm);
    BYTE grey[4 * 12];
    // Every byte is 0x55, so a first pixel that reads other than 555555 was changed by the copy.
    memset(grey, 0x55, sizeof(grey));
    BITMAPINFO bmi = DibInfo(4, -4, 24);
    SetDIBits(NULL, hbm, 0, 4, grey, &bmi, DIB_RGB_COLORS);
    BitBlt(hdcDst, 0, 0, 1, 1, hdcMem, 0, 0, SRCCOPY);
    SelectObject(hdcDst, hOld);
    Out("obj.blit_default: pixel=%s", PixelOf(hdcMem, hbm, 0, 0, 4, 4));

    // A bitmap is selected into one memory DC at a time.
    SelectObject(hdcMem, hbm);
    // At this point hbm is held by hdcMem, so null=1 means that the second selection was refused.
    Out("obj.select_twice: null=%d", SelectObject(hdcDst, hbm) == NULL);
    SelectObject(hdcMem, hDefault);
    DeleteDC(hdcDst);
    DeleteDC(hdcMem);
    DeleteObject(hbm);
}

// A 4 x 4 bitmap whose pixel (x, y) has blue 0x10 * y + x + 1.
HBITMAP Numbered(HDC hdcScreen) {
    HBITMAP hbm = CreateCompatibleBitmap(hdcScreen, 4, 4);
    BYTE rows[4 * 12];
    memset(rows, 0, sizeof(rows));
    for (int y = 0; y < 4; ++y) {
        // Green and red stay 0. Pixel (2, 1) gets 0x10 + 2 + 1 = 0x13 at offset 12 + 6 = 18. The
        // values are all different and none is 0, so each one found after a blit tells which
        // source pixel it came from.
        for (int x = 0; x < 4; ++x) rows[12 * y + 3 * x] = (BYTE)(0x10 * y + x + 1);
    }
    BITMAPINFO bmi = DibInfo(4, -4, 24);
    SetDIBits(NULL, hbm, 0, 4, rows, &bmi, DIB_RGB_COLORS);
    return hbm;
}

// The blue bytes of a 4 x 4 bitmap, row by row.
const char *Blues(HDC hdc, HBITMAP hbm) {
    // Holds the returned text, so a second call overwrites the first result.
    static char s_sz[64];
    BYTE rows[4 * 12];
    BITMAPINFO bmi = DibInfo(4, -4, 24);
    GetDIBits(hdc, hbm, 0, 4, rows, &bmi, DIB_RGB_COLORS);
    BYTE blues[16];
    // Picks the first byte of each pixel: i = 6 is row 1, column 2, at offset 12 + 6 = 18.
    for (int i = 0; i < 16; ++i) blues[i] = rows[12 * (i / 4) + 3 * (i % 4)];
    // Sixteen bytes make 32 hex digits, and the terminator makes 33.
    memcpy(s_sz, Hex(blues, 16), 33);
    return s_sz;
}

// x, y, cx and cy are the destination rectangle; x1 and y1 are the source origin.
struct BLIT_CASE {
    const char *pszName;
    int x, y, cx, cy, x1, y1;
};

// In "plain", destination (1, 1) takes source (0, 0), value 0x01. In "clipped", the first row and
// column fall outside, so destination (0, 0) takes source (1, 1), value 0x12. In "source_outside",
// only source pixel (3, 3), value 0x34, exists.
const BLIT_CASE kBlits[] = {
    {"plain", 1, 1, 2, 2, 0, 0},           {"negative_width", 3, 1, -2, 2, 2, 0},
    {"negative_both", 3, 3, -2, -2, 2, 2}, {"clipped", -1, -1, 3, 3, 0, 0},
    {"source_outside", 0, 0, 2, 2, 3, 3},  {"zero", 0, 0, 0, 0, 0, 0},
};

void Blits(HDC hdcScreen) {
    HBITMAP hbmSrc = Numbered(hdcScreen);
    HDC hdcSrc = CreateCompatibleDC(hdcScreen);
    HDC hdcDst = CreateCompatibleDC(hdcScreen);
    HGDIOBJ hOldSrc = SelectObject(hdcSrc, hbmSrc);
    for (const BLIT_CASE &c : kBlits) {
        // Each case gets a new destination, so no pixels carry over from the case before.
        HBITMAP hbmDst = CreateCompatibleBitmap(hdcScreen, 4, 4);
        HGDIOBJ hOld = SelectObject(hdcDst, hbmDst);
        BOOL b = BitBlt(hdcDst, c.x, c.y, c.cx, c.cy, hdcSrc, c.x1, c.y1, SRCCOPY);
        // Deselected before Blues reads it with GetDIBits and before it is deleted.
        SelectObject(hdcDst, hOld);
        Out("blit %s: ret=%d blues=%s", c.pszName, b != 0, Blues(hdcDst, hbmDst));
        DeleteObject(hbmDst);
    }
    // From the screen: what it shows is not known here, only that it copies.
    HBITMAP hbmDst = CreateCompatibleBitmap(hdcScreen, 4, 4);
    HGDIOBJ hOld = SelectObject(hdcDst, hbmDst);
    Out("blit from_screen: ret=%d", BitBlt(hdcDst, 0, 0, 4, 4, hdcScreen, 0, 0, SRCCOPY) != 0);
    Out("blit to_screen: ret=%d", BitBlt(hdcScreen, 0, 0, 1, 1, hdcSrc, 0, 0, SRCCOPY) != 0);
    SelectObject(hdcDst, hOld);
    DeleteObject(hbmDst);
    SelectObject(hdcSrc, hOldSrc);
    DeleteDC(hdcSrc);
    DeleteDC(hdcDst);
    DeleteObject(hbmSrc);
}

// The 3 x 1 bitmap's one row as a DIB of nBits per pixel.
const char *Row3(HDC hdc, HBITMAP hbm, WORD nBits) {
    // Twelve bytes suit both depths in use: three 32-bit pixels fill them, while three 24-bit
    // pixels take nine and leave three of padding.
    BYTE row[12];
    memset(row, 0xAA, sizeof(row));
    BITMAPINFO bmi = DibInfo(3, 1, nBits);
    GetDIBits(hdc, hbm, 0, 1, row, &bmi, DIB_RGB_COLORS);
    return Hex(row, sizeof(row));
}

// The fourth byte of a 32-bit DIB: kept by SetDIBits, given back by
// GetDIBits and carried by BitBlt; a 24-bit write clears it.
void FourthByte(HDC hdcScreen) {
    // As 32-bit pixels these are one colour with fourth byte 0x7F, then white with 0x80 and white
    // with 0. The later 24-bit write reads the same bytes as 11 22 33, 7F FF FF and FF 80 FF, with
    // the last three as padding.
    static const BYTE kPixels[] = {0x11, 0x22, 0x33, 0x7F, 0xFF, 0xFF,
                                   0xFF, 0x80, 0xFF, 0xFF, 0xFF, 0};
    HBITMAP hbm = CreateCompatibleBitmap(hdcScreen, 3, 1);
    HDC hdc = CreateCompatibleDC(hdcScreen);
    BITMAPINFO bmi32 = DibInfo(3, 1, 32);
    BITMAPINFO bmi24 = DibInfo(3, 1, 24);
    Out("fourth.set: ret=%d", SetDIBits(hdc, hbm, 0, 1, kPixels, &bmi32, DIB_RGB_COLORS));
    Out("fourth.get32: bytes=%s", Row3(hdc, hbm, 32));
    Out("fourth.get24: bytes=%s", Row3(hdc, hbm, 24));
    // Copied into a second bitmap, and into a monochrome one, where only
    // the background colour, white with a fourth byte of 0, stays white.
    HBITMAP hbmCopy = CreateCompatibleBitmap(hdcScreen, 3, 1);
    HDC hdcCopy = CreateCompatibleDC(hdcScreen);
    // Created while hdcCopy still holds its default bitmap, which is what makes this one
    // monochrome.
    HBITMAP hbmMono = CreateCompatibleBitmap(hdcCopy, 3, 1);
    HGDIOBJ hOld = SelectObject(hdc, hbm);
    HGDIOBJ hOldCopy = SelectObject(hdcCopy, hbmCopy);
    BitBlt(hdcCopy, 0, 0, 3, 1, hdc, 0, 0, SRCCOPY);
    // This returns hbmCopy, which is not needed; hOldCopy still holds the DC's default for the
    // restore below.
    SelectObject(hdcCopy, hbmMono);
    BitBlt(hdcCopy, 0, 0, 3, 1, hdc, 0, 0, SRCCOPY);
    SelectObject(hdcCopy, hOldCopy);
    SelectObject(hdc, hOld);
    Out("fourth.blit: bytes=%s", Row3(hdc, hbmCopy, 32));
    Out("fourth.blit_mono: bytes=%s", Row3(hdc, hbmMono, 32));
    SetDIBits(hdc, hbm, 0, 1, kPixels, &bmi24, DIB_RGB_COLORS);
    Out("fourth.after24: bytes=%s", Row3(hdc, hbm, 32));
    DeleteDC(hdcCopy);
    DeleteDC(hdc);
    DeleteObject(hbmMono);
    DeleteObject(hbmCopy);
    DeleteObject(hbm);
}

// Sizes of CreateCompatibleBitmap at and below zero, on the screen DC and
// on a fresh memory DC.
void BitmapSizes(HDC hdcScreen) {
    static const int kSizes[][2] = {{-1, 3}, {3, -1}, {-2, -5}, {0, 3},  {3, 0},
                                    {0, 0},  {-3, 0}, {0, -3},  {-1, -1}};
    HDC hdcMem = CreateCompatibleDC(hdcScreen);
    const HDC kDcs[] = {hdcScreen, hdcMem};
    for (int i = 0; i < 2; ++i) {
        for (const int *s : kSizes) {
            char name[40];
            snprintf(name, sizeof(name), "%s_%d_%d", i ? "memdc" : "screen", s[0], s[1]);
            HBITMAP hbm = CreateCompatibleBitmap(kDcs[i], s[0], s[1]);
            Out("obj.size %s: nonnull=%d", name, hbm != NULL);
            if (hbm != NULL) DescribeBitmap(name, hbm);
            // Also reached with NULL when creation failed; DeleteObject then just returns 0.
            DeleteObject(hbm);
        }
    }
    DeleteDC(hdcMem);
}

// DeleteObject on a bitmap still selected: the bitmap lives on in its DC
// and goes when it is deselected, or when the DC goes.
void DeleteSelected(HDC hdcScreen) {
    // The first round ends by deselecting the bitmap, the second by deleting the DC with the
    // bitmap still in it.
    for (int nEnd = 0; nEnd < 2; ++nEnd) {
        const char *pszEnd = nEnd ? "deletedc" : "deselect";
        HDC hdc = CreateCompatibleDC(hdcScreen);
        HBITMAP hbm = CreateCompatibleBitmap(hdcScreen, 2, 2);
        HGDIOBJ hOld = SelectObject(hdc, hbm);
        Out("obj.delete_selected %s: ret=%d", pszEnd, DeleteObject(hbm) != 0);
        BITMAP bm;
        Out("obj.delete_selected %s alive: ret_is_size=%d", pszEnd,
            GetObjectA(hbm, sizeof(bm), &bm) == (int)sizeof(bm));
        // Two rows of 8 bytes: six for the pixels and two of padding.
        BYTE grey[2 * 8];
        memset(grey, 0x44, sizeof(grey));
        BITMAPINFO bmi = DibInfo(2, -2, 24);
        Out("obj.delete_selected %s setdibits: ret=%d", pszEnd,
            SetDIBits(hdc, hbm, 0, 2, grey, &bmi, DIB_RGB_COLORS));
        Out("obj.delete_selected %s pixel: %s", pszEnd, PixelOf(hdc, hbm, 1, 1, 2, 2));
        if (nEnd) {
            DeleteDC(hdc);
        } else {
            // back=1 means SelectObject still returned the handle that was passed to DeleteObject
            // earlier.
            Out("obj.delete_selected deselect: back=%d", SelectObject(hdc, hOld) == hbm);
        }
        // Asked only after the DC has let go of the bitmap; zeros for both values show that the
        // handle is no longer valid.
        int nObject = GetObjectA(hbm, sizeof(bm), &bm);
        Out("obj.delete_selected %s gone: getobject=%d delete=%d", pszEnd, nObject,
            DeleteObject(hbm) != 0);
        // The other round has already deleted its DC.
        if (!nEnd) DeleteDC(hdc);
    }
}

}  // namespace

// The heap and stock object checks need no DC. The rest borrow one screen DC, make and delete
// their own memory DCs and bitmaps, and must finish before it is released.
void RunObjectsAndHeap(void) {
    Heap();
    StockObjects();
    HDC hdcScreen = GetDC(NULL);
    MemoryDcDefaults(hdcScreen);
    MonochromeWrites(hdcScreen);
    Blits(hdcScreen);
    FourthByte(hdcScreen);
    BitmapSizes(hdcScreen);
    DeleteSelected(hdcScreen);
    ReleaseDC(NULL, hdcScreen);
}
