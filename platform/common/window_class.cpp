// SPDX-License-Identifier: MIT
// Window classes: RegisterClassExA and lookup by name or atom.
#include "platform_state.h"
#include "text_convert.h"

namespace {

// Keeps the registered window classes in the platform state. Both register functions end in
// AddClass, which works on ANSI names, refuses unusable or repeated ones and hands out the next
// atom. FindClass then finds a class by name, ignoring case, or by atom.
const ATOM kFirstAtom = 0xC000;  // where registered class atoms start

}  // namespace

const WINDOW_CLASS_REC *FindClass(LPCSTR lpClassName) {
    if (lpClassName == NULL) return NULL;
    for (const WINDOW_CLASS_REC &c : Platform().classes) {
        // The atom test comes first because an atom is no readable address: (LPCSTR)0xC000 is
        // compared as the number 0xC000, not as text.
        if (IS_INTRESOURCE(lpClassName) ? c.atom == (ATOM)(UINT_PTR)lpClassName
                                        : EqualNoCase(c.strName.c_str(), lpClassName)) {
            return &c;
        }
    }
    return NULL;
}

namespace {

ATOM AddClass(const char *pszName, UINT style, WNDPROC pfn, HBRUSH hbr, bool bUnicode) {
    PLATFORM_STATE &s = Platform();
    if (pfn == NULL || pszName == NULL || IS_INTRESOURCE(pszName) || pszName[0] == '\0') return 0;
    if (s.bFailRegisterClass || FindClass(pszName) != NULL) return 0;
    if (s.atomNext < kFirstAtom) s.atomNext = kFirstAtom;
    // The last atom given is 0xFFFE; stopping here keeps the counter from wrapping to 0, which
    // callers read as failure.
    if (s.atomNext == 0xFFFF) return 0;  // atoms used up
    ATOM atom = s.atomNext++;
    s.classes.push_back(WINDOW_CLASS_REC{pszName, atom, style, pfn, hbr, bUnicode});
    return atom;
}

}  // namespace

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA *lpwcx) {
    if (lpwcx == NULL || lpwcx->cbSize != sizeof(WNDCLASSEXA)) return 0;
    return AddClass(lpwcx->lpszClassName, lpwcx->style, lpwcx->lpfnWndProc, lpwcx->hbrBackground,
                    false);
}

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW *lpwcx) {
    if (lpwcx == NULL || lpwcx->cbSize != sizeof(WNDCLASSEXW)) return 0;
    // Checked before the conversion, which would read an atom as a text pointer.
    if (lpwcx->lpszClassName == NULL || IS_INTRESOURCE(lpwcx->lpszClassName)) return 0;
    std::string strName = AnsiFromWide(lpwcx->lpszClassName);
    return AddClass(strName.c_str(), lpwcx->style, lpwcx->lpfnWndProc, lpwcx->hbrBackground, true);
}
