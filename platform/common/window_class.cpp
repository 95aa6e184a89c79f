// Window classes: RegisterClassExA and lookup by name or atom.
#include "platform_state.h"

namespace {

const ATOM kFirstAtom = 0xC000;  // where registered class atoms start

}  // namespace

const WINDOW_CLASS_REC *FindClass(LPCSTR lpClassName) {
    if (lpClassName == NULL) return NULL;
    for (const WINDOW_CLASS_REC &c : Platform().classes) {
        if (IS_INTRESOURCE(lpClassName) ? c.atom == (ATOM)(UINT_PTR)lpClassName
                                        : EqualNoCase(c.strName.c_str(), lpClassName)) {
            return &c;
        }
    }
    return NULL;
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA *lpwcx) {
    PLATFORM_STATE &s = Platform();
    if (lpwcx == NULL || lpwcx->cbSize != sizeof(WNDCLASSEXA) || lpwcx->lpfnWndProc == NULL)
        return 0;
    const char *pszName = lpwcx->lpszClassName;
    if (pszName == NULL || IS_INTRESOURCE(pszName) || pszName[0] == '\0') return 0;
    if (s.bFailRegisterClass || FindClass(pszName) != NULL) return 0;
    if (s.atomNext < kFirstAtom) s.atomNext = kFirstAtom;
    if (s.atomNext == 0xFFFF) return 0;  // atoms used up
    ATOM atom = s.atomNext++;
    s.classes.push_back(
        WINDOW_CLASS_REC{pszName, atom, lpwcx->style, lpwcx->lpfnWndProc, lpwcx->hbrBackground});
    return atom;
}
