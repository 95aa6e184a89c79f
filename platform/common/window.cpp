// SPDX-License-Identifier: MIT
// Window creation and destruction.
#include <stdlib.h>

#include "backend.h"
#include "block_memory.h"
#include "gdi.h"
#include "text_convert.h"
#include "window_ops.h"

namespace {

// Outer size of a new window: CW_USEDEFAULT gives a popup no size at all.
int InitialSize(int n) {
    if (n == CW_USEDEFAULT || n < 0) return 0;
    return n;
}

// Only builds the record; the caller gives it a handle and enters it in the window table. The
// class's fields are copied in, and NULL comes back, with the record freed, when the pixels cannot
// be allocated.
WINDOW_REC *NewWindowRec(const WINDOW_CLASS_REC *pc, DWORD dwExStyle, LPCSTR lpWindowName,
                         DWORD dwStyle, int x, int y, int cx, int cy) {
    WINDOW_REC *pw = new WINDOW_REC{};
    pw->lpfnWndProc = pc->lpfnWndProc;
    pw->hbrBackground = pc->hbrBackground;
    pw->strClass = pc->strName;
    pw->bUnicode = pc->bUnicode;
    pw->strTitle = lpWindowName != NULL ? lpWindowName : "";
    WINDOW_STATE &st = pw->st;
    st.rcWindow = RECT{x, y, x + cx, y + cy};
    st.cxBorder = (dwStyle & WS_BORDER) ? 1 : 0;
    // With WS_BORDER an outer width of 100 leaves 98 for the client; a width of 2 or less leaves
    // 0, never a negative size.
    st.cxClient = cx > 2 * st.cxBorder ? cx - 2 * st.cxBorder : 0;
    st.cyClient = cy > 2 * st.cxBorder ? cy - 2 * st.cxBorder : 0;
    // WS_VISIBLE is held back because the window starts hidden; SetVisible sets the bit together
    // with bVisible, so the two agree.
    st.dwStyle = dwStyle & ~(DWORD)WS_VISIBLE;
    st.dwExStyle = dwExStyle;
    st.bTopmost = (dwExStyle & WS_EX_TOPMOST) ? TRUE : FALSE;
    // Points into strTitle's own buffer, so it must be set again whenever that string changes.
    st.pszTitle = pw->strTitle.c_str();
    st.cxPitch = st.cxClient;
    // An empty client has no pixel memory: pPixels stays NULL, which is not an error.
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

namespace {

// CreateWindowEx's arguments in both forms: the creation messages carry
// the form of the window's class.
struct CREATE_ARGS {
    CREATESTRUCTA csa;
    CREATESTRUCTW csw;
};

// Common end of both CreateWindowEx forms. It settles the geometry, registers the record, then
// sends WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE. Each of these can run code that destroys the
// window, so after the first message the record is reached through the handle and not through pw.
HWND CreateWindowFrom(CREATE_ARGS *pArgs, const WINDOW_CLASS_REC *pc) {
    CREATESTRUCTA &cs = pArgs->csa;
    if (pc == NULL || cs.hwndParent != NULL) return NULL;  // top-level windows only
    DWORD dwStyle = (DWORD)cs.style;
    // CW_USEDEFAULT in x makes y meaningless as well, so both become 0.
    if (cs.x == CW_USEDEFAULT) cs.x = cs.y = 0;
    // The requested width is kept because cs.cx is overwritten before the height is settled: a
    // default width also gives a height of 0.
    int nWidth = cs.cx;
    cs.cx = InitialSize(nWidth);
    cs.cy = nWidth == CW_USEDEFAULT ? 0 : InitialSize(cs.cy);
    // Must come before NewWindowRec, which adds x + cx and y + cy in plain int.
    if (!OuterRectFits(cs.x, cs.y, cs.cx, cs.cy)) return NULL;
    WINDOW_REC *pw = NewWindowRec(pc, cs.dwExStyle, cs.lpszName, dwStyle, cs.x, cs.y, cs.cx, cs.cy);
    if (pw == NULL) return NULL;
    uintptr_t v = NewHandleValue();
    HWND hwnd = HandleFromValue<HWND>(v);
    pw->hwnd = hwnd;
    // The window is registered, and the back end told, before the first message, since the window
    // procedure may already use the handle while handling WM_NCCREATE.
    Platform().windows[v] = pw;
    if (g_Backend.pfnWindowCreated) g_Backend.pfnWindowCreated(hwnd);
    // Both creation messages point at the arguments, lpParam among them.
    CREATESTRUCTW &csw = pArgs->csw;
    // Copies the settled geometry, so a Unicode class does not see CW_USEDEFAULT in its creation
    // messages either.
    csw.x = cs.x;
    csw.y = cs.y;
    csw.cx = cs.cx;
    csw.cy = cs.cy;
    LPARAM lpcs = pc->bUnicode ? reinterpret_cast<LPARAM>(&csw) : reinterpret_cast<LPARAM>(&cs);
    // A refused creation ends with WM_NCDESTROY alone: WM_DESTROY belongs
    // to windows that were created.
    if (SendMessageA(hwnd, WM_NCCREATE, 0, lpcs) == 0 ||
        (FindWindowRec(hwnd) != NULL && SendMessageA(hwnd, WM_CREATE, 0, lpcs) == -1)) {
        SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
        // Does nothing if the procedure has already destroyed the window.
        RemoveWindow(hwnd);
        return NULL;
    }
    // A new window hears its size first, then where it is.
    if (FindWindowRec(hwnd) == NULL || !SendPlacement(hwnd, false, true) ||
        !SendPlacement(hwnd, true, false)) {
        // The window procedure destroyed the window during creation; its record is already gone,
        // so there is nothing left to release.
        return NULL;
    }
    // Tests the caller's style, as the record's copy had WS_VISIBLE removed.
    if (dwStyle & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

}  // namespace

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                            int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                            HINSTANCE hInstance, LPVOID lpParam) {
    // The converted texts are locals of this function because the creation messages point into
    // them; they must live until CreateWindowFrom returns.
    std::vector<WCHAR> wszTitle = WideFromAnsi(lpWindowName);
    // A class given as an atom is a number in a pointer and must not be read as text, so NULL is
    // converted instead and the atom is passed on unchanged.
    std::vector<WCHAR> wszClass = WideFromAnsi(IS_INTRESOURCE(lpClassName) ? NULL : lpClassName);
    LPCWSTR pwszClass = IS_INTRESOURCE(lpClassName) ? (LPCWSTR)lpClassName : wszClass.data();
    CREATE_ARGS args = {
        {lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X, (LONG)dwStyle, lpWindowName,
         lpClassName, dwExStyle},
        {lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X, (LONG)dwStyle,
         lpWindowName != NULL ? wszTitle.data() : NULL, pwszClass, dwExStyle}};
    return CreateWindowFrom(&args, FindClass(lpClassName));
}

HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName,
                            DWORD dwStyle, int X, int Y, int nWidth, int nHeight, HWND hWndParent,
                            HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
    std::string strTitle = AnsiFromWide(lpWindowName);
    std::string strClass = AnsiFromWide(IS_INTRESOURCE(lpClassName) ? NULL : lpClassName);
    LPCSTR pszClass = IS_INTRESOURCE(lpClassName) ? (LPCSTR)lpClassName : strClass.c_str();
    CREATE_ARGS args = {
        {lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X, (LONG)dwStyle,
         lpWindowName != NULL ? strTitle.c_str() : NULL, pszClass, dwExStyle},
        {lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X, (LONG)dwStyle, lpWindowName,
         lpClassName, dwExStyle}};
    // Looks up the converted name, which matches because RegisterClassExW stores its names through
    // the same conversion.
    return CreateWindowFrom(&args, FindClass(pszClass));
}

BOOL WINAPI IsWindowUnicode(HWND hWnd) {
    const WINDOW_REC *pw = FindWindowRec(hWnd);
    return pw != NULL && pw->bUnicode ? TRUE : FALSE;
}

// The order matters: the back end is told while the record is still in the window table, so it can
// still ask for the window's state, and the pixels and record are freed last.
void RemoveWindow(HWND hwnd) {
    WINDOW_REC *pw = FindWindowRec(hwnd);
    if (pw == NULL) return;
    KillWindowTimers(hwnd);
    DropWindowMessages(hwnd);
    if (g_Backend.pfnWindowDestroyed) g_Backend.pfnWindowDestroyed(hwnd);
    Platform().windows.erase(ValueOfHandle(hwnd));
    // Lent pixels belong to the back end and are not freed here.
    if (!pw->bLent) BlockFree(pw->st.pPixels);
    delete pw;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    WINDOW_REC *pw = FindWindowRec(hWnd);
    // bDestroying makes a nested call from a WM_DESTROY or WM_NCDESTROY handler return FALSE
    // instead of starting the destruction again.
    if (pw == NULL || pw->bDestroying) return FALSE;
    pw->bDestroying = true;
    SendMessageA(hWnd, WM_DESTROY, 0, 0);
    SendMessageA(hWnd, WM_NCDESTROY, 0, 0);
    RemoveWindow(hWnd);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) { return FindWindowRec(hWnd) != NULL ? TRUE : FALSE; }
