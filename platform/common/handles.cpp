// SPDX-License-Identifier: MIT
// Handle values and the lookups that validate them.
#include "platform_state.h"

namespace {

const uintptr_t kFirstHandle = 0x01000000u;
const uintptr_t kHandleStep = 16;
uintptr_t g_nextHandle = kFirstHandle;  // never reset, so values are never reused

// A memory DC's default bitmap: one black monochrome pixel.
uint32_t g_stockPixel = 0;
BITMAP_REC g_stockBitmap = {1, 1, &g_stockPixel, NULL, true, true, false};

template <class T>
T *Lookup(const std::unordered_map<uintptr_t, T *> &table, const void *h) {
    auto it = table.find(reinterpret_cast<uintptr_t>(h));
    return it == table.end() ? NULL : it->second;
}

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

// A lead byte of a double-byte character in code page 936.
bool IsLeadByte(char c) {
    unsigned char u = (unsigned char)c;
    return u >= 0x81 && u <= 0xFE;
}

}  // namespace

PLATFORM_STATE &Platform(void) {
    // Never destroyed: windows left open at exit stay reachable, and nothing
    // runs on a torn-down state during static destruction.
    static PLATFORM_STATE *pState = new PLATFORM_STATE();
    return *pState;
}

uintptr_t NewHandleValue(void) {
    uintptr_t v = g_nextHandle;
    g_nextHandle += kHandleStep;
    return v;
}

WINDOW_REC *FindWindowRec(HWND hwnd) {
    auto &windows = Platform().windows;
    auto it = windows.find(ValueOfHandle(hwnd));
    return it == windows.end() ? NULL : it->second;
}

DC_REC *FindDc(HDC hdc) { return Lookup(Platform().dcs, hdc); }

BITMAP_REC *FindBitmap(const void *h) {
    if (reinterpret_cast<uintptr_t>(h) == PLATFORM_STOCK_BITMAP) return &g_stockBitmap;
    return Lookup(Platform().bitmaps, h);
}

bool StockBrushColor(const void *h, uint32_t *pColor) {
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    if (v == PLATFORM_STOCK_WHITE_BRUSH) {
        *pColor = 0x00FFFFFFu;
        return true;
    }
    if (v == PLATFORM_STOCK_BLACK_BRUSH) {
        *pColor = 0;
        return true;
    }
    return false;
}

bool FailureDue(unsigned *pnLeft) {
    if (*pnLeft == 0) return false;
    return --*pnLeft == 0;
}

bool EqualNoCase(const char *a, const char *b) {
    for (;;) {
        if (IsLeadByte(*a)) {
            // Double-byte character: both bytes must match exactly.
            if (a[0] != b[0] || a[1] != b[1]) return false;
            if (a[1] == '\0') return true;
            a += 2;
            b += 2;
            continue;
        }
        if (FoldAscii(*a) != FoldAscii(*b)) return false;
        if (*a == '\0') return true;
        ++a;
        ++b;
    }
}
