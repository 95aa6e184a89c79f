// SPDX-License-Identifier: MIT
// The transcript's output, and main(): every family in a fixed order.
#include "transcript.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace {

// Adds the newline itself, so formats passed to Out and OutMarked carry none. It uses up ap; the
// caller that started the list still ends it.
void Print(const char *pszPrefix, const char *pszFormat, va_list ap) {
    fputs(pszPrefix, stdout);
    vprintf(pszFormat, ap);
    fputc('\n', stdout);
}

}  // namespace

void Out(const char *pszFormat, ...) {
    va_list ap;
    va_start(ap, pszFormat);
    Print("", pszFormat, ap);
    va_end(ap);
}

void OutMarked(const char *pszFormat, ...) {
    va_list ap;
    va_start(ap, pszFormat);
    Print("~ ", pszFormat, ap);
    va_end(ap);
}

// Each call overwrites the result of the one before, so print or copy it before calling again.
const char *Hex(const void *p, size_t cb) {
    static char s_sz[96 * 2 + 1];
    const BYTE *pb = static_cast<const BYTE *>(p);
    if (cb > 96) cb = 96;
    // Size 3 is two digits and a terminator, which the next pair overwrites.
    for (size_t i = 0; i < cb; ++i) snprintf(s_sz + 2 * i, 3, "%02x", pb[i]);
    // With cb == 0 the loop writes nothing, and this line alone clears the previous call's text.
    s_sz[2 * cb] = '\0';
    return s_sz;
}

BITMAPINFO DibInfo(LONG w, LONG h, WORD nBits) {
    BITMAPINFO bmi;
    memset(&bmi, 0, sizeof(bmi));
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = nBits;
    bmi.bmiHeader.biCompression = BI_RGB;
    return bmi;
}

int main(void) {
    // Must stay ahead of the first output: setvbuf is only valid on a stream not yet used.
    setvbuf(stdout, NULL, _IOLBF, 0);
    RunDibTransfers();
    RunObjectsAndHeap();
    RunWindowsAndMessages();
    RunTimers();
    RunCodePage936();
    // Written only after every family has returned, so a transcript without it was cut short.
    Out("end");
    fflush(stdout);
    return 0;
}
