// SPDX-License-Identifier: MIT
// Windows and messages: what creation, placement, painting, closing and
// key translation send, in what order, with what arguments; and the order
// in which GetMessageA hands out posted, quit, paint and timer messages.
#include <string.h>

#include "transcript.h"
#include "window_log.h"

namespace {

const char kClass[] = "ConformanceWindow";
const char kClassNoRedraw[] = "ConformanceNoRedraw";
// Only its address matters: passed as the create parameter, it makes Lifecycle's creation lines
// read params=1.
int g_nCreateParam = 42;

// Blue byte of client pixel (x, y), read through a memory bitmap.
int ClientBlue(HWND hwnd, int x, int y) {
    HDC hdc = GetDC(hwnd);
    HDC hdcMem = CreateCompatibleDC(hdc);
    HBITMAP hbm = CreateCompatibleBitmap(hdc, 1, 1);
    HGDIOBJ hOld = SelectObject(hdcMem, hbm);
    BitBlt(hdcMem, 0, 0, 1, 1, hdc, x, y, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a DC, so it is taken out first.
    SelectObject(hdcMem, hOld);
    BITMAPINFO bmi = DibInfo(1, 1, 24);
    // One 24-bit pixel pads to a four-byte row. The 0xAA fill makes a read that wrote nothing show
    // as 170, neither black (0) nor white (255).
    BYTE px[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    GetDIBits(hdcMem, hbm, 0, 1, px, &bmi, DIB_RGB_COLORS);
    DeleteObject(hbm);
    DeleteDC(hdcMem);
    ReleaseDC(hwnd, hdc);
    return px[0];
}

// The client rectangle's left and top are zero by definition, so only its right and bottom are
// printed.
void Rects(const char *pszName, HWND hwnd) {
    RECT rw, rc;
    GetWindowRect(hwnd, &rw);
    GetClientRect(hwnd, &rc);
    Out("%s: window=%ld,%ld,%ld,%ld client=%ld,%ld", pszName, (long)rw.left, (long)rw.top,
        (long)rw.right, (long)rw.bottom, (long)rc.right, (long)rc.bottom);
}

// Writes only the begin line; the caller writes the end line once the messages between are logged.
// The begin line appears even under g_bQuiet, which mutes only the window procedure.
HWND Logged(const char *pszName, DWORD dwStyle) {
    Out("%s begin", pszName);
    HWND hwnd = CreateWindowExA(0, kClass, "Placed", dwStyle, 0, 0, 10, 10, NULL, NULL,
                                GetModuleHandleA(NULL), NULL);
    return hwnd;
}

// The demonstration's placement, and other ways into and out of view.
void Placements(void) {
    HWND hwnd = Logged("win.create_visible", WS_POPUP | WS_VISIBLE);
    Out("win.create_visible end");
    DestroyWindowQuietly(hwnd);
    g_bQuiet = true;
    hwnd = Logged("win.place_show", WS_POPUP | WS_BORDER);
    g_bQuiet = false;
    // The one-pixel border counts in these numbers: 22 x 22 outside leaves a 20 x 20 client whose
    // origin is at 31,41, and WM_SIZE and WM_MOVE report the client's values.
    SetWindowPos(hwnd, HWND_TOPMOST, 30, 40, 22, 22, SWP_SHOWWINDOW);
    Out("win.place_show end");
    Out("win.move_size begin");
    SetWindowPos(hwnd, NULL, 12, 22, 44, 34, SWP_NOZORDER);
    Out("win.move_size end");
    PumpLogged("win.move_size pump");
    Out("win.destroy_visible begin");
    DestroyWindow(hwnd);
    Out("win.destroy_visible end");
    // The WM_SHOWWINDOW page says it is not sent for SW_SHOWNORMAL; Wine
    // sends it. The documentation holds.
    g_bQuiet = true;
    hwnd = Logged("win.shownormal", WS_POPUP);
    // Static because ANSWER is a plain function pointer: a lambda converts to one only if it
    // captures nothing, and it can use a static local without capturing. The separate assignment
    // resets the count on each call.
    static int s_nShowWindow;
    s_nShowWindow = 0;
    g_answer = [](HWND, UINT m, WPARAM, LPARAM, LRESULT *) {
        // Counts and then declines, so the default handling goes on undisturbed.
        s_nShowWindow += m == WM_SHOWWINDOW;
        return false;
    };
    ShowWindow(hwnd, SW_SHOWNORMAL);
    g_answer = NULL;
    g_bQuiet = false;
    OutMarked("win.shownormal: showwindow_sent=%d", s_nShowWindow);
    DestroyWindowQuietly(hwnd);
}

void Lifecycle(void) {
    Out("win.create begin");
    HWND hwnd = CreateWindowExA(0, kClass, "Conformance", WS_POPUP | WS_BORDER, 10, 20, 40, 30,
                                NULL, NULL, GetModuleHandleA(NULL), &g_nCreateParam);
    Out("win.create end: ok=%d", hwnd != NULL);
    Rects("win.rects", hwnd);
    Out("win.show begin");
    // ShowWindow runs while the arguments are evaluated, so the messages it sends are logged above
    // this line. It returns the earlier visibility, 0 for a window created without WS_VISIBLE.
    Out("win.show end: was_visible=%d", ShowWindow(hwnd, SW_SHOW) != 0);
    Out("win.update begin");
    UpdateWindow(hwnd);
    Out("win.update end");
    Out("win.move begin");
    SetWindowPos(hwnd, NULL, 15, 25, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Out("win.move end");
    Out("win.size begin");
    SetWindowPos(hwnd, NULL, 0, 0, 50, 40, SWP_NOMOVE | SWP_NOZORDER);
    Out("win.size end");
    Rects("win.rects_after", hwnd);
    PumpLogged("win.size pump");
    Out("win.hide begin");
    ShowWindow(hwnd, SW_HIDE);
    Out("win.hide end");
    Out("win.close begin");
    // The default handling of WM_CLOSE destroys the window, which is why this scene has no
    // DestroyWindow of its own.
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    Out("win.close end: alive=%d", IsWindow(hwnd) != 0);
}

// CreateWindowExA when WM_NCCREATE or WM_CREATE refuses, or WM_CREATE
// destroys the window itself.
void RefusedCreation(void) {
    static const struct {
        const char *pszName;
        ANSWER answer;
    } kCases[] = {
        {"create_minus1",
         [](HWND, UINT m, WPARAM, LPARAM, LRESULT *pr) {
             // Returning -1 from WM_CREATE makes CreateWindowExA destroy the window and return
             // NULL.
             if (m != WM_CREATE) return false;
             *pr = -1;
             return true;
         }},
        {"nccreate_false",
         [](HWND, UINT m, WPARAM, LPARAM, LRESULT *pr) {
             // Returning FALSE here ends the creation before WM_CREATE is sent.
             if (m != WM_NCCREATE) return false;
             *pr = FALSE;
             return true;
         }},
        {"destroy_in_create",
         [](HWND h, UINT m, WPARAM, LPARAM, LRESULT *pr) {
             if (m != WM_CREATE) return false;
             // The messages of this destruction come back to the same answer while WM_CREATE is
             // still being handled; it declines them, so they are logged and get default handling.
             DestroyWindow(h);
             *pr = 0;
             return true;
         }},
    };
    for (const auto &c : kCases) {
        Out("win.refused %s begin", c.pszName);
        // Has to be set before the call, since WM_NCCREATE and WM_CREATE are sent from inside
        // CreateWindowExA.
        g_answer = c.answer;
        HWND hwnd = CreateWindowExA(0, kClass, "Refused", WS_POPUP, 0, 0, 10, 10, NULL, NULL,
                                    GetModuleHandleA(NULL), NULL);
        g_answer = NULL;
        Out("win.refused %s end: null=%d", c.pszName, hwnd == NULL);
        if (hwnd != NULL) DestroyWindow(hwnd);
    }
}

// Returns a window already erased and painted, with logging on: UpdateWindow has the first
// WM_PAINT handled while muted, so a scene sees only the painting it asks for itself.
HWND ShownWindow(const char *pszClass, int cx, int cy) {
    g_bQuiet = true;
    HWND hwnd = CreateWindowExA(0, pszClass, "Paint", WS_POPUP, 100, 100, cx, cy, NULL, NULL,
                                GetModuleHandleA(NULL), NULL);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    g_bQuiet = false;
    return hwnd;
}

// The paint DC is clipped to the update region, not to its bounding box.
void PaintClip(void) {
    HWND hwnd = ShownWindow(kClass, 30, 30);
    // The bounding box of the two runs from 0,0 to 24,24 and contains 10,10, which lies in neither
    // square.
    RECT a = {0, 0, 4, 4}, b = {20, 20, 24, 24};
    // FALSE asks for no erasing, so pixels outside the painted squares keep their earlier white.
    InvalidateRect(hwnd, &a, FALSE);
    InvalidateRect(hwnd, &b, FALSE);
    g_bPaintBlack = true;
    PumpLogged("paint.clip pump");
    g_bPaintBlack = false;
    // Clipping to the region gives 0, 255, 0; clipping to the bounding box would turn the middle
    // value to 0.
    Out("paint.clip: inside_a=%d between=%d inside_b=%d", ClientBlue(hwnd, 2, 2),
        ClientBlue(hwnd, 10, 10), ClientBlue(hwnd, 22, 22));
    DestroyWindowQuietly(hwnd);
}

// Growing a window whose class asks for no redraw keeps what it showed.
void ResizeWithoutRedraw(void) {
    HWND hwnd = ShownWindow(kClassNoRedraw, 20, 20);
    InvalidateRect(hwnd, NULL, FALSE);
    g_bPaintBlack = true;
    PumpLogged("paint.noredraw first");
    // Off before the window grows, so later paints add no black: a 0 at 5,5 can only be kept
    // content, while 25,25 lies in the newly exposed part, erased to white.
    g_bPaintBlack = false;
    Out("paint.noredraw grow begin");
    SetWindowPos(hwnd, NULL, 0, 0, 30, 30, SWP_NOMOVE | SWP_NOZORDER);
    Out("paint.noredraw grow end");
    PumpLogged("paint.noredraw pump");
    Out("paint.noredraw: old_area=%d new_area=%d", ClientBlue(hwnd, 5, 5),
        ClientBlue(hwnd, 25, 25));
    DestroyWindowQuietly(hwnd);
}

// Alt+F4 reaching the default window procedure.
void AltF4(void) {
    HWND hwnd = ShownWindow(kClass, 10, 10);
    g_bKeepSysCommand = true;
    Out("keys.altf4 begin");
    // Bit 29 of lParam says that Alt is down. The direct call bypasses LogProc, so the key message
    // is not logged, only what the default procedure makes of it.
    DefWindowProcA(hwnd, WM_SYSKEYDOWN, VK_F4, (LPARAM)1 << 29);
    Out("keys.altf4 end");
    PumpLogged("keys.altf4 pump");
    // Cleared only after the pump, so that a WM_SYSCOMMAND arriving through the queue is held back
    // as well.
    g_bKeepSysCommand = false;
    DestroyWindowQuietly(hwnd);
}

// TranslateMessage of key presses with and without a character.
void Translate(void) {
    HWND hwnd = ShownWindow(kClass, 10, 10);
    static const struct {
        const char *pszName;
        UINT vk;
        UINT uScan;
    } kKeys[] = {{"a", 'A', 0x1E}, {"escape", VK_ESCAPE, 0x01}, {"f4", VK_F4, 0x3E}};
    for (const auto &k : kKeys) {
        MSG msg;
        memset(&msg, 0, sizeof(msg));
        msg.hwnd = hwnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = k.vk;
        // Repeat count 1 in the low word and the scan code from bit 16 up: for "a", 0x1E gives
        // 0x1E0001.
        msg.lParam = 1 | (LPARAM)(k.uScan << 16);
        Out("keys.translate %s: ret=%d", k.pszName, TranslateMessage(&msg) != 0);
        // TranslateMessage posts its WM_CHAR to the queue, so it is logged only here. The key
        // message itself is never dispatched.
        PumpLogged("keys.translate pump");
    }
    DestroyWindowQuietly(hwnd);
}

// GetMessageA's order: posted messages, then WM_QUIT, then paint, then timers.
void MessageOrder(void) {
    HWND hwnd = ShownWindow(kClass, 10, 10);
    InvalidateRect(hwnd, NULL, FALSE);
    SetTimer(hwnd, 9, 10, NULL);
    PostMessageA(hwnd, kAppMessage, 1, 0);
    // The quit request is a state of the thread, not a queue entry, so the message posted after it
    // still comes out first.
    PostQuitMessage(3);
    PostMessageA(hwnd, kAppMessage, 2, 0);
    // Five rounds for two posted messages, the quit, the paint and the timer: w runs 1, 2, 3, 0,
    // 9. The loop goes on past the quit's ret=0, which takes the request with it.
    for (int i = 0; i < 5; ++i) {
        MSG msg;
        int r = GetMessageA(&msg, NULL, 0, 0);
        Out("order %d: ret=%d %s w=%lu", i, r, MessageName(msg.message),
            msg.message == WM_PAINT ? 0ul : (unsigned long)msg.wParam);
        // Painting empties the update region; otherwise WM_PAINT would come again and the timer
        // would never get its turn.
        if (msg.message == WM_PAINT) DispatchMessageA(&msg);
    }
    KillTimer(hwnd, 9);
    DestroyWindowQuietly(hwnd);
}

}  // namespace

void RunWindowsAndMessages(void) {
    // These styles invalidate the whole client when its size changes; the class below lacks them,
    // which ResizeWithoutRedraw relies on. Both must exist before any scene creates a window.
    RegisterLogClass(kClass, CS_HREDRAW | CS_VREDRAW);
    RegisterLogClass(kClassNoRedraw, 0);
    Lifecycle();
    Placements();
    RefusedCreation();
    PaintClip();
    ResizeWithoutRedraw();
    AltF4();
    Translate();
    MessageOrder();
}
