// Window creation and destruction.
#include <stdlib.h>

#include "backend.h"
#include "block_memory.h"
#include "gdi.h"
#include "window_ops.h"

namespace {

// Outer size of a new window: CW_USEDEFAULT gives a popup no size at all.
int InitialSize(int n) {
    if (n == CW_USEDEFAULT || n < 0) return 0;
    return n;
}

WINDOW_REC *NewWindowRec(const WINDOW_CLASS_REC *pc, DWORD dwExStyle, LPCSTR lpWindowName,
                         DWORD dwStyle, int x, int y, int cx, int cy) {
    WINDOW_REC *pw = new WINDOW_REC{};
    pw->lpfnWndProc = pc->lpfnWndProc;
    pw->hbrBackground = pc->hbrBackground;
    pw->strClass = pc->strName;
    pw->strTitle = lpWindowName != NULL ? lpWindowName : "";
    WINDOW_STATE &st = pw->st;
    st.rcWindow = RECT{x, y, x + cx, y + cy};
    st.cxBorder = (dwStyle & WS_BORDER) ? 1 : 0;
    st.cxClient = cx > 2 * st.cxBorder ? cx - 2 * st.cxBorder : 0;
    st.cyClient = cy > 2 * st.cxBorder ? cy - 2 * st.cxBorder : 0;
    st.dwStyle = dwStyle & ~(DWORD)WS_VISIBLE;
    st.dwExStyle = dwExStyle;
    st.bTopmost = (dwExStyle & WS_EX_TOPMOST) ? TRUE : FALSE;
    st.pszTitle = pw->strTitle.c_str();
    st.cxPitch = st.cxClient;
    if (st.cxClient > 0 && st.cyClient > 0) {
        st.pPixels = AllocPixels(st.cxClient, st.cyClient, BackgroundColor(pw));
        if (st.pPixels == NULL) {
            delete pw;
            return NULL;
        }
    }
    return pw;
}

}  // namespace

WINDOW_STATE *PlatformWindowState(HWND hwnd) {
    WINDOW_REC *pw = FindWindowRec(hwnd);
    return pw != NULL ? &pw->st : NULL;
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                            int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                            HINSTANCE hInstance, LPVOID lpParam) {
    const WINDOW_CLASS_REC *pc = FindClass(lpClassName);
    if (pc == NULL || hWndParent != NULL) return NULL;  // top-level windows only
    if (X == CW_USEDEFAULT) X = Y = 0;
    int cx = InitialSize(nWidth), cy = nWidth == CW_USEDEFAULT ? 0 : InitialSize(nHeight);
    if (!OuterRectFits(X, Y, cx, cy)) return NULL;
    WINDOW_REC *pw = NewWindowRec(pc, dwExStyle, lpWindowName, dwStyle, X, Y, cx, cy);
    if (pw == NULL) return NULL;
    uintptr_t v = NewHandleValue();
    HWND hwnd = HandleFromValue<HWND>(v);
    pw->hwnd = hwnd;
    Platform().windows[v] = pw;
    BackendWindowCreated(hwnd);
    // Both creation messages point at the arguments, lpParam among them.
    CREATESTRUCTA cs = {lpParam, hInstance, hMenu,         hWndParent,   cy,          cx,
                        Y,       X,         (LONG)dwStyle, lpWindowName, lpClassName, dwExStyle};
    LPARAM lpcs = reinterpret_cast<LPARAM>(&cs);
    // A refused creation ends with WM_NCDESTROY alone: WM_DESTROY belongs
    // to windows that were created.
    if (SendMessageA(hwnd, WM_NCCREATE, 0, lpcs) == 0 ||
        (FindWindowRec(hwnd) != NULL && SendMessageA(hwnd, WM_CREATE, 0, lpcs) == -1)) {
        SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
        RemoveWindow(hwnd);
        return NULL;
    }
    // A new window hears its size first, then where it is.
    if (FindWindowRec(hwnd) == NULL || !SendPlacement(hwnd, false, true) ||
        !SendPlacement(hwnd, true, false)) {
        return NULL;
    }
    if (dwStyle & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

void RemoveWindow(HWND hwnd) {
    WINDOW_REC *pw = FindWindowRec(hwnd);
    if (pw == NULL) return;
    KillWindowTimers(hwnd);
    DropWindowMessages(hwnd);
    BackendWindowDestroyed(hwnd);
    Platform().windows.erase(ValueOfHandle(hwnd));
    if (!pw->bLent) BlockFree(pw->st.pPixels);
    delete pw;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    WINDOW_REC *pw = FindWindowRec(hWnd);
    if (pw == NULL || pw->bDestroying) return FALSE;
    pw->bDestroying = true;
    SendMessageA(hWnd, WM_DESTROY, 0, 0);
    SendMessageA(hWnd, WM_NCDESTROY, 0, 0);
    RemoveWindow(hWnd);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) { return FindWindowRec(hWnd) != NULL ? TRUE : FALSE; }
