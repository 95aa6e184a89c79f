// Code page 936 and UTF-16 through the C library's iconv. A sequence it
// cannot convert costs one '?' and one unit of input; where the C library
// knows no GBK at all, only ASCII passes.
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

std::vector<WCHAR> WideFromBytes(const char *p, size_t n) {
    std::string s = Convert(p, n, kUtf16, kGbk);
    std::vector<WCHAR> w;
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        w.push_back((WCHAR)((unsigned char)s[i] | ((unsigned char)s[i + 1] << 8)));
    }
    return w;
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
    std::vector<WCHAR> w = psz != NULL ? WideFromBytes(psz, strlen(psz)) : std::vector<WCHAR>();
    w.push_back(0);
    return w;
}

UINT WINAPI GetACP(void) { return kAnsiCodePage; }

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar) {
    (void)dwFlags;
    if (CodePage != CP_ACP && CodePage != kAnsiCodePage) return 0;
    if (lpMultiByteStr == NULL || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0) return 0;
    size_t n = cbMultiByte == -1 ? strlen(lpMultiByteStr) + 1 : (size_t)cbMultiByte;
    std::vector<WCHAR> w = WideFromBytes(lpMultiByteStr, n);
    if (w.size() > (size_t)INT32_MAX) return 0;
    if (cchWideChar == 0) return (int)w.size();
    if (lpWideCharStr == NULL || w.size() > (size_t)cchWideChar) return 0;  // too small
    memcpy(lpWideCharStr, w.data(), w.size() * sizeof(WCHAR));
    return (int)w.size();
}
