// SPDX-License-Identifier: MIT
// Code page 936 and UTF-16. From code page 936, the bytes are split into
// characters here, as Win32 splits them, and the C library's iconv (GBK)
// converts each standard one; the private-use cells come from a table
// (code_page_936.cpp). Where the C library knows no GBK at all, only ASCII
// and the private-use cells pass. To code page 936, iconv converts, and a
// character it cannot convert costs one '?'.
#include "text_convert.h"

#include <errno.h>
#include <iconv.h>
#include <string.h>

namespace {

const UINT kAnsiCodePage = 936;

struct FORM {
    const char *pszName;  // iconv's name
    const char *pszAlias;
    size_t cbUnit;  // bytes skipped past a bad sequence
    const char *pUnknown;
    size_t cbUnknown;  // '?' in this form
};
const FORM kGbk = {"GBK", "CP936", 1, "?", 1};
const FORM kUtf16 = {"UTF-16LE", "UTF-16LE", 2, "?\0", 2};

iconv_t Open(const FORM &to, const FORM &from) {
    iconv_t cd = iconv_open(to.pszName, from.pszName);
    if (cd == (iconv_t)-1) cd = iconv_open(to.pszAlias, from.pszAlias);
    return cd;
}

// ASCII only, for a C library without GBK.
std::string AsciiOnly(const char *p, size_t n, const FORM &to, const FORM &from) {
    std::string out;
    for (size_t i = 0; i + from.cbUnit <= n; i += from.cbUnit) {
        bool bAscii = (unsigned char)p[i] < 0x80 && (from.cbUnit == 1 || p[i + 1] == 0);
        if (bAscii) {
            out.push_back(p[i]);
            if (to.cbUnit == 2) out.push_back('\0');
        } else {
            out.append(to.pUnknown, to.cbUnknown);
        }
    }
    return out;
}

std::string Convert(const char *p, size_t n, const FORM &to, const FORM &from) {
    iconv_t cd = Open(to, from);
    if (cd == (iconv_t)-1) return AsciiOnly(p, n, to, from);
    std::string out;
    char buf[256];
    char *pIn = const_cast<char *>(p);
    while (n > 0) {
        char *pOut = buf;
        size_t cbOut = sizeof(buf);
        size_t r = iconv(cd, &pIn, &n, &pOut, &cbOut);
        out.append(buf, (size_t)(pOut - buf));
        if (r != (size_t)-1 || errno == E2BIG) continue;
        out.append(to.pUnknown, to.cbUnknown);
        size_t cbSkip = from.cbUnit < n ? from.cbUnit : n;
        pIn += cbSkip;
        n -= cbSkip;
        iconv(cd, NULL, NULL, NULL, NULL);
    }
    iconv_close(cd);
    return out;
}

// Code page 936 as WCHARs; bInvalid when any byte was not a character
// (what MB_ERR_INVALID_CHARS refuses).
struct WIDE_TEXT {
    std::vector<WCHAR> w;
    bool bInvalid;
};

void Unknown(WIDE_TEXT *pt) {
    pt->w.push_back('?');
    pt->bInvalid = true;
}

// One standard character of n bytes through iconv (cd may be closed).
void Standard(iconv_t cd, const char *p, size_t n, WIDE_TEXT *pt) {
    unsigned char buf[4];
    char *pIn = const_cast<char *>(p);
    char *pOut = reinterpret_cast<char *>(buf);
    size_t cbIn = n, cbOut = sizeof(buf);
    if (cd == (iconv_t)-1 || iconv(cd, &pIn, &cbIn, &pOut, &cbOut) == (size_t)-1 || cbIn != 0) {
        if (cd != (iconv_t)-1) iconv(cd, NULL, NULL, NULL, NULL);
        Unknown(pt);
        return;
    }
    for (size_t i = 0; i + 1 < sizeof(buf) - cbOut; i += 2) {
        pt->w.push_back((WCHAR)(buf[i] | (buf[i + 1] << 8)));
    }
}

// Win32's split: a lead byte (0x81-0xFE) takes a trail byte of 0x40-0x7E or
// 0x80-0xFE as one character; with 0x01-0x3F, 0x7F or 0xFF the two bytes
// are one unknown character; at the end, or before a NUL, the lead alone
// is. 0xFF alone is U+F8F5 and still invalid.
WIDE_TEXT WideFromBytes(const char *p, size_t n) {
    iconv_t cd = Open(kUtf16, kGbk);
    WIDE_TEXT t = {{}, false};
    const unsigned char *pb = reinterpret_cast<const unsigned char *>(p);
    for (size_t i = 0; i < n;) {
        unsigned char b = pb[i];
        if (b < 0x80 || b == 0xFF) {
            t.w.push_back(b == 0xFF ? 0xF8F5 : b);
            t.bInvalid |= b == 0xFF;
            i += 1;
        } else if (b == 0x80) {
            Standard(cd, p + i, 1, &t);
            i += 1;
        } else if (i + 1 == n || pb[i + 1] == 0) {
            Unknown(&t);
            i += 1;
        } else {
            unsigned char uTrail = pb[i + 1];
            WCHAR u = PrivateUseOf936(b, uTrail);
            if (uTrail < 0x40 || uTrail == 0x7F || uTrail == 0xFF) {
                Unknown(&t);  // the trail byte goes with it
            } else if (u != 0) {
                t.w.push_back(u);
            } else {
                Standard(cd, p + i, 2, &t);
            }
            i += 2;
        }
    }
    if (cd != (iconv_t)-1) iconv_close(cd);
    return t;
}

}  // namespace

std::string AnsiFromWide(LPCWSTR pwsz) {
    std::string bytes;
    for (; pwsz != NULL && *pwsz != 0; ++pwsz) {
        bytes.push_back((char)(*pwsz & 0xFF));
        bytes.push_back((char)(*pwsz >> 8));
    }
    return Convert(bytes.data(), bytes.size(), kGbk, kUtf16);
}

std::vector<WCHAR> WideFromAnsi(LPCSTR psz) {
    std::vector<WCHAR> w = psz != NULL ? WideFromBytes(psz, strlen(psz)).w : std::vector<WCHAR>();
    w.push_back(0);
    return w;
}

UINT WINAPI GetACP(void) { return kAnsiCodePage; }

namespace {

int Fail(DWORD dwError) {
    SetLastError(dwError);
    return 0;
}

}  // namespace

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar) {
    if (CodePage != CP_ACP && CodePage != kAnsiCodePage) return Fail(ERROR_INVALID_PARAMETER);
    if (lpMultiByteStr == NULL || cbMultiByte == 0 || cchWideChar < 0 ||
        (cchWideChar > 0 && lpWideCharStr == NULL))
        return Fail(ERROR_INVALID_PARAMETER);
    // Any negative length is read as -1, up to and with the NUL, as Wine does.
    size_t n = cbMultiByte < 0 ? strlen(lpMultiByteStr) + 1 : (size_t)cbMultiByte;
    WIDE_TEXT t = WideFromBytes(lpMultiByteStr, n);
    if (t.bInvalid && (dwFlags & MB_ERR_INVALID_CHARS)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    if (t.w.size() > (size_t)INT32_MAX) return Fail(ERROR_INVALID_PARAMETER);
    if (cchWideChar == 0) return (int)t.w.size();
    // Too small a buffer fails, but holds what fitted.
    size_t nCopy = t.w.size() < (size_t)cchWideChar ? t.w.size() : (size_t)cchWideChar;
    memcpy(lpWideCharStr, t.w.data(), nCopy * sizeof(WCHAR));
    if (nCopy < t.w.size()) return Fail(ERROR_INSUFFICIENT_BUFFER);
    return (int)t.w.size();
}
