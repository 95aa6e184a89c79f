// SPDX-License-Identifier: MIT
// The page's clock, the screen size and the message box, and the back
// end's driver table.
#include "backend.h"
#include "web_internal.h"

DWORD BackendNow(void) { return pelluna_web_now(); }

void BackendScreenSize(int *pcx, int *pcy) { pelluna_web_screen(pcx, pcy); }

int BackendMessageBox(HWND hwndOwner, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    (void)hwndOwner;  // the browser's alert is modal to the page
    (void)uType;
    pelluna_web_alert(lpText, lpCaption);
    return IDOK;
}

const BACKEND g_Backend = {BackendWindowCreated, BackendWindowChanged, BackendWindowDestroyed,
                           BackendWindowPresent, BackendMessageBox};
