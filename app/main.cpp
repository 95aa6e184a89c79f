// SPDX-License-Identifier: MIT
// Pelluna's shell: registers the window class, builds the ripple surface
// while the window is created, and turns input into engine calls.
#include "picture_resource.h"
#include "shell.h"

#include "shell_presets.h"

RIPPLE g_Ripple;

namespace {

// Texts in code page 936. Where the ANSI code page is 936 they go to the
// ANSI functions; elsewhere those would show them as other characters, so
// the title and the message box take the wide forms, converted from 936.
const char kClassName[] = "Pelluna";
const char kTitle[] = "Pelluna\xCC\xD8\xD0\xA7";                    // "Pelluna特效"
const char kCaption[] = "Pelluna\xCC\xD8\xD0\xA7\xD1\xDD\xCA\xBE";  // "Pelluna特效演示"
const char kRegisterFailed[] = "RegisterClass function failed!";

const UINT kPeriodMs = 30;

const UINT kTextCodePage = 936;

// A code page 936 text as UTF-16 (the texts here are short).
struct WIDE_TEXT {
    WCHAR sz[64];
};

WIDE_TEXT Widen(const char *psz) {
    WIDE_TEXT w = {};
    MultiByteToWideChar(kTextCodePage, 0, psz, -1, w.sz, (int)(sizeof(w.sz) / sizeof(w.sz[0])));
    return w;
}

bool AnsiShowsTexts(void) { return GetACP() == kTextCodePage; }

// The program's own settings where it has a command line, else the
// specified defaults.
const SHELL_SETTINGS &Settings(void) {
    static const SHELL_SETTINGS kDefaults = ShellDefaultSettings();
    const SHELL_SETTINGS *pSettings = PlatformShellSettings();
    return pSettings ? *pSettings : kDefaults;
}

void StartMode(int nMode) {
    SHELL_AUTO a = ShellAutoFor(Settings(), nMode, g_Ripple.nWidth, g_Ripple.nHeight);
    RippleSetAuto(&g_Ripple, a.nMode, a.nRate, a.nSize, a.nStrength);
}

void OnRightClick(void) { StartMode(ShellNextMode(g_Ripple.nAutoMode)); }

void OnCreate(HWND hwnd) {
    HBITMAP hbmPicture = LoadBitmapA(GetModuleHandleA(NULL), kPictureResource);
    BOOL bWide = Settings().bWide ? TRUE : FALSE;
    int nFailed = RippleInit(&g_Ripple, hwnd, hbmPicture, kPeriodMs, bWide);
    // The surface holds its own copies of the pixels (or failed): either way
    // the picture is no longer needed.
    if (hbmPicture) DeleteObject(hbmPicture);
    if (nFailed) {
        RippleFree(&g_Ripple);
        DestroyWindow(hwnd);
        return;
    }
    int x = (GetSystemMetrics(SM_CXSCREEN) - g_Ripple.nWidth) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - g_Ripple.nHeight) / 2;
    SetWindowPos(hwnd, HWND_TOPMOST, x, y, g_Ripple.nWidth + 2, g_Ripple.nHeight + 2,
                 SWP_SHOWWINDOW);
    StartMode(AUTO_RAIN);
    // Another start mode is reached as right clicks would reach it, so its
    // random draws (the mover's place) are the same.
    for (int i = ShellClicksToMode(Settings().nStartMode); i > 0; --i) OnRightClick();
}

void Close(HWND hwnd) {
    RippleFree(&g_Ripple);
    DestroyWindow(hwnd);
}

}  // namespace

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_CREATE: OnCreate(hwnd); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RipplePresent(&g_Ripple, hdc, TRUE);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        RippleDrop(&g_Ripple, LOWORD(lParam), HIWORD(lParam), Settings().nClickSize,
                   Settings().nClickStrength);
        return 0;
    case WM_RBUTTONDOWN: OnRightClick(); return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) Close(hwnd);
        return 0;
    case WM_CLOSE: Close(hwnd); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default:
        // A window of the wide class keeps its title in UTF-16 only through
        // the wide default procedure.
        if (IsWindowUnicode(hwnd)) return DefWindowProcW(hwnd, uMsg, wParam, lParam);
        return DefWindowProcA(hwnd, uMsg, wParam, lParam);
    }
}

namespace {

// The class record but for its name, in either form (WNDCLASSEXA or W).
template <class WNDCLASSEX_T>
WNDCLASSEX_T ClassRecord(HINSTANCE hInstance) {
    WNDCLASSEX_T wndclassex = {};
    wndclassex.cbSize = sizeof(wndclassex);
    wndclassex.style = CS_HREDRAW | CS_VREDRAW;
    wndclassex.lpfnWndProc = MainWndProc;
    wndclassex.hInstance = hInstance;
    wndclassex.hIcon = LoadIconA(NULL, IDI_APPLICATION);
    wndclassex.hCursor = LoadCursorA(NULL, IDC_ARROW);
    wndclassex.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    return wndclassex;
}

// The class through the ANSI forms, the texts as they are; false, with the
// error box shown, if it is refused.
bool RegisterAnsiClass(HINSTANCE hInstance) {
    WNDCLASSEXA wndclassex = ClassRecord<WNDCLASSEXA>(hInstance);
    wndclassex.lpszClassName = kClassName;
    if (RegisterClassExA(&wndclassex)) return true;
    MessageBoxA(NULL, kRegisterFailed, kCaption, MB_ICONERROR | MB_OK);
    return false;
}

// The same through the wide forms, the texts converted from code page 936.
bool RegisterWideClass(HINSTANCE hInstance) {
    WIDE_TEXT wClass = Widen(kClassName);
    WNDCLASSEXW wndclassex = ClassRecord<WNDCLASSEXW>(hInstance);
    wndclassex.lpszClassName = wClass.sz;
    if (RegisterClassExW(&wndclassex)) return true;
    MessageBoxW(NULL, Widen(kRegisterFailed).sz, Widen(kCaption).sz, MB_ICONERROR | MB_OK);
    return false;
}

HWND CreateMainWindow(HINSTANCE hInstance, bool bAnsi) {
    if (bAnsi) {
        return CreateWindowExA(WS_EX_LEFT, kClassName, kTitle, WS_POPUPWINDOW, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, NULL, NULL, hInstance,
                               NULL);
    }
    return CreateWindowExW(WS_EX_LEFT, Widen(kClassName).sz, Widen(kTitle).sz, WS_POPUPWINDOW,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, NULL, NULL,
                           hInstance, NULL);
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd) {
    (void)hPrevInstance;
    (void)lpCmdLine;
    bool bAnsi = AnsiShowsTexts();
    if (!(bAnsi ? RegisterAnsiClass(hInstance) : RegisterWideClass(hInstance))) return 0;
    HWND hwnd = CreateMainWindow(hInstance, bAnsi);
    ShowWindow(hwnd, nShowCmd);
    UpdateWindow(hwnd);
    MSG msg = {};
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return (int)msg.wParam;
}
