// SPDX-License-Identifier: MIT
// The conformance program's transcript: one line per fact, the same on
// every Win32 it runs on. Lines hold no handles, pointers or times.
#ifndef PELLUNA_TESTS_CONFORMANCE_TRANSCRIPT_H
#define PELLUNA_TESTS_CONFORMANCE_TRANSCRIPT_H

#include <stddef.h>

#include "pelluna/win32.h"

// A line that must be the same everywhere.
void Out(const char *pszFormat, ...) __attribute__((format(printf, 1, 2)));

// A line that may differ between platforms, by decision: its key (the text
// before the first ':') must match, its value need not. The caller says why
// in a comment beside the call.
void OutMarked(const char *pszFormat, ...) __attribute__((format(printf, 1, 2)));

// Bytes as hex pairs, at most 96 of them, into a static buffer.
const char *Hex(const void *p, size_t cb);

// A BI_RGB header of w x h (negative h: top-down) at nBits per pixel.
BITMAPINFO DibInfo(LONG w, LONG h, WORD nBits);

// The families, each writing its own lines.
void RunDibTransfers(void);
void RunObjectsAndHeap(void);
void RunWindowsAndMessages(void);
void RunTimers(void);
void RunCodePage936(void);

#endif  // PELLUNA_TESTS_CONFORMANCE_TRANSCRIPT_H
