// SPDX-License-Identifier: MIT
// Module handle, screen metrics, message boxes and the last error.
#include "backend.h"
#include "platform_state.h"
#include "text_convert.h"

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
    if (lpModuleName != NULL) return NULL;  // the executable is the only module
    return HandleFromValue<HMODULE>(PLATFORM_HINSTANCE);
}

int WINAPI GetSystemMetrics(int nIndex) {
    int cx = 0, cy = 0;
    switch (nIndex) {
    case SM_CXSCREEN: BackendScreenSize(&cx, &cy); return cx;
    case SM_CYSCREEN: BackendScreenSize(&cx, &cy); return cy;
    default: return 0;
    }
}

int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
    return MessageBoxA(hWnd, AnsiFromWide(lpText).c_str(), AnsiFromWide(lpCaption).c_str(), uType);
}

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    if (!g_Backend.pfnMessageBox) return IDOK;
    return g_Backend.pfnMessageBox(hWnd, lpText != NULL ? lpText : "",
                                   lpCaption != NULL ? lpCaption : "", uType);
}

namespace {

thread_local DWORD t_dwLastError = 0;  // each thread its own, as in Win32

}  // namespace

DWORD WINAPI GetLastError(void) { return t_dwLastError; }

VOID WINAPI SetLastError(DWORD dwErrCode) { t_dwLastError = dwErrCode; }
