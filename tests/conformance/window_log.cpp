// SPDX-License-Identifier: MIT
// The logging window procedure and the pump.
#include "window_log.h"

#include <string.h>

#include "transcript.h"

// Shared by every window of a class made with RegisterLogClass. LogProc asks it after logging and
// before its own handling, so a scene sets it around the calls it watches and puts NULL back
// afterwards.
ANSWER g_answer = NULL;
// Mutes LogMessage and the paint line only: answers, painting and default handling still run, and
// direct calls to Out still print.
bool g_bQuiet = false;
bool g_bPaintBlack = false;
bool g_bKeepSysCommand = false;

namespace {

const UINT_PTR kPumpTimer = 77;

struct MESSAGE_NAME {
    UINT uMsg;
    const char *pszName;
};

// Only messages of the subset are logged: a real Win32 sends many more.
const MESSAGE_NAME kNames[] = {
    {WM_CREATE, "WM_CREATE"},
    {WM_DESTROY, "WM_DESTROY"},
    {WM_MOVE, "WM_MOVE"},
    {WM_SIZE, "WM_SIZE"},
    {WM_PAINT, "WM_PAINT"},
    {WM_CLOSE, "WM_CLOSE"},
    {WM_QUIT, "WM_QUIT"},
    {WM_ERASEBKGND, "WM_ERASEBKGND"},
    {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    {WM_NCCREATE, "WM_NCCREATE"},
    {WM_NCDESTROY, "WM_NCDESTROY"},
    {WM_KEYDOWN, "WM_KEYDOWN"},
    {WM_KEYUP, "WM_KEYUP"},
    {WM_CHAR, "WM_CHAR"},
    {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
    {WM_SYSKEYUP, "WM_SYSKEYUP"},
    {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
    {WM_TIMER, "WM_TIMER"},
    {kAppMessage, "WM_APP+1"},
};

// Prints whether the create parameter is set, not its value, because a pointer would differ from
// run to run.
void LogCreate(const char *pszName, LPARAM lParam) {
    if (lParam == 0) {
        Out("  %s lparam=0", pszName);
        return;
    }
    const CREATESTRUCTA *pcs = reinterpret_cast<const CREATESTRUCTA *>(lParam);
    Out("  %s params=%d name=%s at=%d,%d size=%d,%d", pszName, pcs->lpCreateParams != NULL,
        pcs->lpszName != NULL ? pcs->lpszName : "(null)", pcs->x, pcs->y, pcs->cx, pcs->cy);
}

void LogMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    const char *pszName = MessageName(uMsg);
    // A message without a row in kNames stops here, so a new case in the switch below needs a row
    // there too.
    if (g_bQuiet || strcmp(pszName, "other") == 0) return;
    switch (uMsg) {
    case WM_NCCREATE:
    case WM_CREATE: LogCreate(pszName, lParam); return;
    case WM_SIZE:
        Out("  %s type=%lu size=%u,%u", pszName, (unsigned long)wParam, LOWORD(lParam),
            HIWORD(lParam));
        return;
    case WM_MOVE:
        // The casts to short keep negative coordinates: a low word of 0xFFF6 prints as -10, not
        // 65526.
        Out("  %s at=%d,%d", pszName, (short)LOWORD(lParam), (short)HIWORD(lParam));
        return;
    case WM_SHOWWINDOW:
        Out("  %s show=%lu status=%ld", pszName, (unsigned long)wParam, (long)lParam);
        return;
    // The system uses the low four bits of a WM_SYSCOMMAND wParam itself, so they are masked off:
    // 0xF063 logs as f060.
    case WM_SYSCOMMAND: Out("  %s cmd=%lx", pszName, (unsigned long)(wParam & 0xFFF0)); return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    case WM_TIMER:
    case kAppMessage: Out("  %s w=%lu", pszName, (unsigned long)wParam); return;
    default: Out("  %s", pszName); return;
    }
}

// Made on first use and kept for the whole run; callers select it but must not delete it.
HBITMAP BlackBitmap(void) {
    static HBITMAP s_hbm = NULL;
    if (s_hbm != NULL) return s_hbm;
    HDC hdcScreen = GetDC(NULL);
    s_hbm = CreateCompatibleBitmap(hdcScreen, 64, 64);
    ReleaseDC(NULL, hdcScreen);
    static BYTE s_zero[64 * 64 * 3];
    // A row is 64 * 3 = 192 bytes, already a multiple of four, so s_zero needs no row padding.
    BITMAPINFO bmi = DibInfo(64, -64, 24);
    SetDIBits(NULL, s_hbm, 0, 64, s_zero, &bmi, DIB_RGB_COLORS);
    return s_hbm;
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    // Needed even when quiet: BeginPaint empties the update region, without which GetMessageA
    // would keep handing out WM_PAINT.
    HDC hdc = BeginPaint(hwnd, &ps);
    if (!g_bQuiet) {
        Out("  paint rc=%ld,%ld,%ld,%ld erase=%d", (long)ps.rcPaint.left, (long)ps.rcPaint.top,
            (long)ps.rcPaint.right, (long)ps.rcPaint.bottom, ps.fErase != 0);
    }
    if (g_bPaintBlack) {
        HDC hdcMem = CreateCompatibleDC(hdc);
        HGDIOBJ hOld = SelectObject(hdcMem, BlackBitmap());
        // Reaches 64 x 64 pixels from the client's origin, enough for the windows of at most 30 x
        // 30 that are painted black. The paint DC limits it to the update region.
        BitBlt(hdc, 0, 0, 64, 64, hdcMem, 0, 0, SRCCOPY);
        // The shared bitmap must leave this DC, as a bitmap can be selected into only one memory
        // DC at a time.
        SelectObject(hdcMem, hOld);
        DeleteDC(hdcMem);
    }
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK LogProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    LogMessage(uMsg, wParam, lParam);
    LRESULT lr = 0;
    // lr starts at 0, so an answer that returns true without writing *pResult yields 0.
    if (g_answer != NULL && g_answer(hwnd, uMsg, wParam, lParam, &lr)) return lr;
    if (uMsg == WM_PAINT) {
        Paint(hwnd);
        return 0;
    }
    // DefWindowProcA would turn SC_CLOSE into WM_CLOSE, whose default handling destroys the
    // window.
    if (uMsg == WM_SYSCOMMAND && g_bKeepSysCommand) return 0;
    return DefWindowProcA(hwnd, uMsg, wParam, lParam);
}

// One hidden window serves every pump. Its class uses DefWindowProcA instead of LogProc, so its
// own messages never reach the transcript.
HWND PumpWindow(void) {
    static HWND s_hwnd = NULL;
    if (s_hwnd != NULL) return s_hwnd;
    WNDCLASSEXA wc;
    memset(&wc, 0, sizeof(wc));
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "ConformancePump";
    RegisterClassExA(&wc);
    s_hwnd = CreateWindowExA(0, "ConformancePump", "", WS_POPUP, 0, 0, 1, 1, NULL, NULL,
                             GetModuleHandleA(NULL), NULL);
    return s_hwnd;
}

}  // namespace

const char *MessageName(UINT uMsg) {
    for (const MESSAGE_NAME &n : kNames) {
        if (n.uMsg == uMsg) return n.pszName;
    }
    return "other";
}

void RegisterLogClass(const char *pszName, UINT uStyle) {
    WNDCLASSEXA wc;
    memset(&wc, 0, sizeof(wc));
    wc.cbSize = sizeof(wc);
    wc.style = uStyle;
    wc.lpfnWndProc = LogProc;
    wc.hInstance = GetModuleHandleA(NULL);
    // White erasing gives a blue byte of 255, which pixel checks can tell from painted black, 0.
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = pszName;
    RegisterClassExA(&wc);
}

// Works because GetMessageA produces WM_TIMER only when no posted message or paint is waiting:
// once the pump's own timer turns up, the rest has been handed out.
void PumpLogged(const char *pszLabel) {
    Out("%s", pszLabel);
    HWND hwndPump = PumpWindow();
    SetTimer(hwndPump, kPumpTimer, 10, NULL);
    MSG msg;
    // WM_QUIT (0) or an error (-1) also ends the loop, with the timer still set, so KillTimer
    // follows on either way out.
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        // The window is compared as well as the id, so a scene's timer with the same id cannot end
        // the pump.
        if (msg.hwnd == hwndPump && msg.message == WM_TIMER && msg.wParam == kPumpTimer) break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    KillTimer(hwndPump, kPumpTimer);
}

// DestroyWindow sends its messages before it returns, so muting just this call is enough. g_bQuiet
// is false afterwards, whatever it was before.
void DestroyWindowQuietly(HWND hwnd) {
    g_bQuiet = true;
    DestroyWindow(hwnd);
    g_bQuiet = false;
}
