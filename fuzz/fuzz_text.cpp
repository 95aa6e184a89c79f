// SPDX-License-Identifier: MIT
// MultiByteToWideChar on any bytes, the way a program converts a path or a
// title it was given: the size it asks for first must be what a whole
// conversion writes, a buffer one short must fail holding the same start,
// and MB_ERR_INVALID_CHARS may only refuse, never change, what comes out.
// The first byte chooses the code page, the flags and the length's form;
// the rest is the text.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "pelluna/win32.h"

namespace {

const WCHAR kUntouched = 0xDEAD;

void Check(bool bHolds) {
    if (!bHolds) abort();
}

// The WCHARs of a conversion into a buffer of exactly cch, or an empty
// vector with *pnError set when it fails.
std::vector<WCHAR> Convert(UINT cp, DWORD dwFlags, const char *p, int cb, int cch, DWORD *pnError) {
    std::vector<WCHAR> w((size_t)cch + 1, kUntouched);
    SetLastError(0);
    int n = MultiByteToWideChar(cp, dwFlags, p, cb, w.data(), cch);
    Check(w[(size_t)cch] == kUntouched);  // nothing past the buffer
    *pnError = n == 0 ? GetLastError() : 0;
    if (n == 0) {
        Check(*pnError != 0);
        w.resize((size_t)cch);  // what fitted, for a buffer too small
        return w;
    }
    Check(n == cch);
    w.resize((size_t)n);
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData) {
    if (cbData == 0 || cbData > 4096) return 0;
    const uint8_t mode = pData[0];
    const UINT cp = mode & 1 ? 936 : CP_ACP;
    const bool bStrict = mode & 2, bToNul = mode & 4;
    std::vector<char> text(pData + 1, pData + cbData);
    if (bToNul) text.push_back('\0');
    const int cb = bToNul ? -1 : (int)text.size();
    const size_t cbRead = bToNul ? strlen(text.data()) + 1 : text.size();

    SetLastError(0);
    int nNeeded = MultiByteToWideChar(cp, 0, text.data(), cb, NULL, 0);
    if (cbRead == 0) {  // an empty text is a bad parameter, not an empty result
        Check(nNeeded == 0 && GetLastError() == ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Every byte that is no character costs one '?', so each WCHAR takes a byte or two.
    Check(nNeeded >= 1 && (size_t)nNeeded <= cbRead && 2 * (size_t)nNeeded >= cbRead);
    DWORD nError;
    std::vector<WCHAR> whole = Convert(cp, 0, text.data(), cb, nNeeded, &nError);
    Check(nError == 0);
    if (bToNul) Check(whole.back() == 0);
    if (nNeeded > 1) {
        std::vector<WCHAR> part = Convert(cp, 0, text.data(), cb, nNeeded - 1, &nError);
        Check(nError == ERROR_INSUFFICIENT_BUFFER);
        Check(memcmp(part.data(), whole.data(), part.size() * sizeof(WCHAR)) == 0);
    }
    if (bStrict) {
        std::vector<WCHAR> strict =
            Convert(cp, MB_ERR_INVALID_CHARS, text.data(), cb, nNeeded, &nError);
        Check(nError == 0 ? strict == whole : nError == ERROR_NO_UNICODE_TRANSLATION);
    }
    return 0;
}
