// SPDX-License-Identifier: MIT
// Code page 936: MultiByteToWideChar over every lead byte with every
// trail byte, every single byte, MB_ERR_INVALID_CHARS and the last error.
// Windows does not document how it treats invalid double-byte input, so
// these lines are the reference for it.
#include <stdio.h>
#include <string.h>

#include "transcript.h"

namespace {

const DWORD kUnset = 0xDEADu;  // a last error no call here sets

// One conversion of n bytes, as "4e02" or "003f.0041" (the WCHARs), with
// "!" after it when MB_ERR_INVALID_CHARS refuses the same bytes with
// ERROR_NO_UNICODE_TRANSLATION, and "!?" when it does anything else unlike
// the plain call.
void Convert(const BYTE *pb, int n, char *pszOut, size_t cbOut) {
    WCHAR w[8];
    int r = MultiByteToWideChar(936, 0, (LPCSTR)pb, n, w, 8);
    size_t at = 0;
    for (int i = 0; i < r && at + 6 < cbOut; ++i) {
        at += (size_t)snprintf(pszOut + at, cbOut - at, "%s%04x", i ? "." : "", w[i]);
    }
    if (r == 0) at += (size_t)snprintf(pszOut + at, cbOut - at, "fail");
    WCHAR wStrict[8];
    SetLastError(kUnset);
    int rStrict = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, (LPCSTR)pb, n, wStrict, 8);
    const char *pszMark = "";
    if (rStrict == 0 && GetLastError() == ERROR_NO_UNICODE_TRANSLATION) {
        pszMark = "!";
    } else if (rStrict != r || memcmp(w, wStrict, (size_t)r * sizeof(WCHAR)) != 0) {
        pszMark = "!?";
    }
    snprintf(pszOut + at, cbOut - at, "%s", pszMark);
}

// Sixteen conversions in a line: each of bytes prefix + x for x from uFirst.
void Row(const char *pszName, const BYTE *pPrefix, int nPrefix, unsigned uFirst) {
    char line[16 * 24];
    size_t at = 0;
    for (unsigned x = uFirst; x < uFirst + 16; ++x) {
        BYTE b[2] = {nPrefix ? pPrefix[0] : (BYTE)x, (BYTE)x};
        char one[24];
        Convert(b, nPrefix + 1, one, sizeof(one));
        at += (size_t)snprintf(line + at, sizeof(line) - at, " %s", one);
    }
    Out("cp936 %s %02x:%s", pszName, uFirst, line);
}

void Pairs(void) {
    for (unsigned uLead = 0x81; uLead <= 0xFE; ++uLead) {
        BYTE lead = (BYTE)uLead;
        char name[8];
        snprintf(name, sizeof(name), "%02x", uLead);
        for (unsigned uTrail = 0; uTrail < 0x100; uTrail += 16) Row(name, &lead, 1, uTrail);
    }
}

void Singles(void) {
    for (unsigned u = 0; u < 0x100; u += 16) Row("single", NULL, 0, u);
}

// Lengths, buffers and the last error each failure leaves.
void Calls(void) {
    struct CALL {
        const char *pszName;
        UINT uCodePage;
        DWORD dwFlags;
        const char *psz;
        int cb;
        int cch;  // 0: the size needed, with no buffer; -1: no buffer, but 8
    };
    const CALL kCalls[] = {
        {"zero_length", 936, 0, "ab", 0, 8},
        {"zero_length_strict", 936, MB_ERR_INVALID_CHARS, "ab", 0, 8},
        {"length_below_minus_one", 936, 0, "ab", -2, 8},
        {"no_input", 936, 0, NULL, 2, 8},
        {"no_buffer", 936, 0, "ab", 2, -1},
        {"unknown_code_page", 12345, 0, "ab", 2, 8},
        {"size_needed", 936, 0, "a\xCC\xD8", -1, 0},
        {"too_small", 936, 0, "abc", 3, 2},
        {"nul_counted", 936, 0, "a\xCC\xD8", -1, 8},
        {"strict_valid", 936, MB_ERR_INVALID_CHARS, "a\xCC\xD8", -1, 8},
        {"strict_lone_lead", 936, MB_ERR_INVALID_CHARS, "a\xCC", 2, 8},
        {"strict_lone_lead_nul", 936, MB_ERR_INVALID_CHARS, "a\xCC", -1, 8},
        {"strict_bad_trail", 936, MB_ERR_INVALID_CHARS, "\x81\x31z", 3, 8},
        {"strict_size_needed_bad", 936, MB_ERR_INVALID_CHARS, "\x81\x7F", 2, 0},
        {"strict_too_small_bad", 936, MB_ERR_INVALID_CHARS, "ab\xFF", 3, 1},
        {"lone_lead_nul", 936, 0, "a\xCC", -1, 8},
        {"lead_nul_trail", 936, 0, "\xCC\0b", 3, 8},
        {"bad_trail_then_text", 936, 0, "\x81\x31z\x81\xFFz", 6, 8},
        {"user_defined", 936, 0, "\xAA\xA1\xFE\xFE\xA1\x40", 6, 8},
        {"acp", CP_ACP, 0, "a", 1, 8},
    };
    for (const CALL &c : kCalls) {
        WCHAR w[8];
        memset(w, 0xCC, sizeof(w));
        SetLastError(kUnset);
        int r = MultiByteToWideChar(c.uCodePage, c.dwFlags, c.psz, c.cb, c.cch > 0 ? w : NULL,
                                    c.cch < 0 ? 8 : c.cch);
        DWORD dwError = GetLastError();
        // The whole buffer: what a failed call left in it shows too.
        size_t nShown = c.cch > 0 ? (size_t)c.cch : 0;
        Out("cp936.call %s: ret=%d error=%s%lu wide=%s", c.pszName, r,
            dwError == kUnset ? "unset:" : "", dwError == kUnset ? 0ul : (unsigned long)dwError,
            Hex(w, nShown * sizeof(WCHAR)));
    }
    SetLastError(1234);
    Out("lasterror.kept: value=%lu", (unsigned long)GetLastError());
}

}  // namespace

void RunCodePage936(void) {
    Singles();
    Pairs();
    Calls();
}
