// SPDX-License-Identifier: MIT
// Texts: code page 936 to UTF-8, and the message box.
#include <string.h>

#include "backend.h"
#include "sdl2_internal.h"

char *Sdl2Utf8FromAnsi(const char *psz) {
    size_t cb = strlen(psz) + 1;
    // iconv knows the code page as GBK, some builds only as CP936.
    char *pszUtf8 = SDL_iconv_string("UTF-8", "GBK", psz, cb);
    if (!pszUtf8) pszUtf8 = SDL_iconv_string("UTF-8", "CP936", psz, cb);
    if (!pszUtf8) pszUtf8 = SDL_strdup(psz);
    return pszUtf8;
}

int BackendMessageBox(HWND hwndOwner, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    (void)hwndOwner;  // SDL's box is modal to the whole program anyway
    Sdl2EnsureVideo();
    char *pszText = Sdl2Utf8FromAnsi(lpText ? lpText : "");
    char *pszCaption = Sdl2Utf8FromAnsi(lpCaption ? lpCaption : "");
    Uint32 flags = (uType & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(flags, pszCaption, pszText, NULL);
    SDL_free(pszCaption);
    SDL_free(pszText);
    return IDOK;
}
