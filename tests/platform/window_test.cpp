// SPDX-License-Identifier: MIT
// Window classes, creation and destruction, placement, painting and the
// default window procedure.
#include <stdio.h>

#include "platform_fixture.h"
#include "window_state.h"

namespace {

using Windows = PlatformTest;

// Drives window classes, creation, placement, painting and the default procedure on the headless
// back end, checking three things: the messages logged in g_log, the state read through
// HeadlessGetWindowInfo and PlatformWindowState, and the client's pixels. Windows made by
// MakeWindow, and those of the classes registered here with RecordingProc, share that log, so a
// test clears g_log.msgs right before the step it measures. A handler put in g_log sees a message
// as it arrives: returning false leaves the normal handling in place, returning true replaces it
// with the handler's own result. Invalidated areas wait for Pump or UpdateWindow, so tests pump
// once after creation to get the first paint out of the way.
std::vector<UINT> Msgs(std::initializer_list<UINT> l) { return std::vector<UINT>(l); }

TEST_F(Windows, ClassNamesAreUniqueIgnoringCase) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "Pelluna";
    EXPECT_NE(0, RegisterClassExA(&wc));
    wc.lpszClassName = "PELLUNA";
    EXPECT_EQ(0, RegisterClassExA(&wc));
    wc.lpszClassName = "Other";
    // The name is new here, so the wrong structure size alone has to cause the refusal.
    wc.cbSize = sizeof(wc) - 4;
    EXPECT_EQ(0, RegisterClassExA(&wc));
    wc.cbSize = sizeof(wc);
    HeadlessFailRegisterClass(TRUE);
    EXPECT_EQ(0, RegisterClassExA(&wc));
    HeadlessFailRegisterClass(FALSE);
    // Succeeds only if the two refused attempts left no trace: had either kept "Other", this call
    // would fail as a duplicate.
    EXPECT_NE(0, RegisterClassExA(&wc));
    EXPECT_EQ(nullptr,
              CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, NULL, NULL, NULL, NULL));
    HWND hwnd = CreateWindowExA(0, "pELLUNA", "t", WS_POPUP, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
    HEADLESS_WINDOW_INFO info;
    ASSERT_TRUE(HeadlessGetWindowInfo(hwnd, &info));
    // Lookup ignores case, but the window reports the spelling given at registration, not the one
    // passed to CreateWindowExA.
    EXPECT_STREQ("Pelluna", info.szClass);
}

TEST_F(Windows, CreationIsHiddenAndSendsNcCreateThenCreate) {
    HWND hwnd =
        MakeWindow(WS_POPUPWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    ASSERT_NE(nullptr, hwnd);
    // Creation sends WM_SIZE before WM_MOVE; SetWindowPos sends them the other way round, as
    // PlacementSendsMoveAndSizeAfterTheErase checks.
    EXPECT_EQ(Msgs({WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}), g_log.msgs);
    EXPECT_EQ(hwnd, HeadlessLastWindow());
    HEADLESS_WINDOW_INFO info;
    ASSERT_TRUE(HeadlessGetWindowInfo(hwnd, &info));
    EXPECT_FALSE(info.bVisible);
    // CW_USEDEFAULT gives an empty rectangle at the origin. The client must then be 0 wide, not 0
    // - 2 = -2, although the style has a border.
    EXPECT_EQ(0, info.rcWindow.left);
    EXPECT_EQ(0, info.rcWindow.right);
    EXPECT_EQ(0, info.rcClient.right);
    EXPECT_STREQ("Test", info.szTitle);
    EXPECT_EQ(0, Pump());  // nothing to paint while hidden
}

TEST_F(Windows, CreationMessagesCarryTheCreateStruct) {
    // Done before the handler is set, so this window's own creation messages stay out of seen and
    // the count of 2 below holds.
    MakeWindow(WS_POPUP, 0, 0, 1, 1);  // registers the class
    int nParam = 0;
    std::vector<CREATESTRUCTA> seen;
    g_log.handler = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT *) {
        // The structure is copied because the pointer in lParam is good only while the message is
        // being handled.
        if (m == WM_NCCREATE || m == WM_CREATE) seen.push_back(*(const CREATESTRUCTA *)l);
        return false;
    };
    HWND hwnd = CreateWindowExA(WS_EX_TOPMOST, "TestWindow", "Named", WS_POPUP | WS_BORDER, 5, 6,
                                70, 80, NULL, NULL, GetModuleHandleA(NULL), &nParam);
    ASSERT_NE(nullptr, hwnd);
    ASSERT_EQ(2u, seen.size());
    for (const CREATESTRUCTA &cs : seen) {
        EXPECT_EQ(&nParam, cs.lpCreateParams);
        EXPECT_EQ(GetModuleHandleA(NULL), cs.hInstance);
        EXPECT_STREQ("Named", cs.lpszName);
        EXPECT_STREQ("TestWindow", cs.lpszClass);
        EXPECT_EQ(5, cs.x);
        EXPECT_EQ(6, cs.y);
        EXPECT_EQ(70, cs.cx);
        EXPECT_EQ(80, cs.cy);
        EXPECT_EQ((LONG)(WS_POPUP | WS_BORDER), cs.style);
        EXPECT_EQ((DWORD)WS_EX_TOPMOST, cs.dwExStyle);
    }
}

// Destroying the window inside WM_CREATE has to unwind once: creation returns NULL, no WM_SIZE or
// WM_MOVE follows, and the destroy messages are not sent a second time.
TEST_F(Windows, DestroyDuringCreateMakesCreationFail) {
    HWND hwndSeen = NULL;
    g_log.handler = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT *) {
        if (m != WM_CREATE) return false;
        hwndSeen = h;
        // The timer and the posted message give the window something pending in both places, so
        // the checks below can tell whether its end clears them.
        SetTimer(h, 1, 30, NULL);
        PostMessageA(h, WM_MOVE, 0, 0);
        EXPECT_TRUE(DestroyWindow(h));
        return true;
    };
    EXPECT_EQ(nullptr, MakeWindow(WS_POPUP, 0, 0, 10, 10));
    EXPECT_EQ(Msgs({WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}), g_log.msgs);
    EXPECT_FALSE(IsWindow(hwndSeen));
    EXPECT_EQ(nullptr, HeadlessLastWindow());
    EXPECT_EQ(0u, HeadlessLiveTimers());
    MSG msg;
    // Had the posted WM_MOVE outlived its window, this would fetch it and return a positive value.
    EXPECT_EQ(-1, GetMessageA(&msg, NULL, 0, 0));  // the posted message went with the window
}

TEST_F(Windows, RefusedCreationEndsWithNcDestroyAlone) {
    // The two messages refuse in different ways, WM_CREATE with -1 and WM_NCCREATE with FALSE.
    // Neither case expects WM_DESTROY, unlike a DestroyWindow call during creation.
    const struct {
        UINT uRefusing;
        LRESULT lrRefusal;
        std::vector<UINT> msgs;
    } kCases[] = {{WM_CREATE, -1, {WM_NCCREATE, WM_CREATE, WM_NCDESTROY}},
                  {WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}}};
    for (const auto &c : kCases) {
        // A fresh log drops the previous case's messages and its handler, which refers to that
        // case's loop variable.
        g_log = MESSAGE_LOG{};
        g_log.handler = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT *r) {
            // Set on a window that is about to be refused; the live timer count below shows that
            // it went too.
            if (m == c.uRefusing) SetTimer(h, 1, 30, NULL);
            *r = c.lrRefusal;
            return m == c.uRefusing;
        };
        EXPECT_EQ(nullptr, MakeWindow(WS_POPUP, 0, 0, 10, 10));
        EXPECT_EQ(c.msgs, g_log.msgs);
        EXPECT_EQ(nullptr, HeadlessLastWindow());
        EXPECT_EQ(0u, HeadlessLiveTimers());
    }
}

TEST_F(Windows, TopmostCentredPlacementShowsTheWindowWithABorder) {
    HWND hwnd =
        MakeWindow(WS_POPUPWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    // Outer edges are position plus size: 352 + 322 = 674 and 272 + 226 = 498. The one-pixel
    // border on each side leaves a client of 320 x 224.
    EXPECT_TRUE(SetWindowPos(hwnd, HWND_TOPMOST, 352, 272, 322, 226, SWP_SHOWWINDOW));
    HEADLESS_WINDOW_INFO info;
    ASSERT_TRUE(HeadlessGetWindowInfo(hwnd, &info));
    EXPECT_EQ(352, info.rcWindow.left);
    EXPECT_EQ(272, info.rcWindow.top);
    EXPECT_EQ(674, info.rcWindow.right);
    EXPECT_EQ(498, info.rcWindow.bottom);
    EXPECT_EQ(320, info.rcClient.right);
    EXPECT_EQ(224, info.rcClient.bottom);
    EXPECT_TRUE(info.bVisible);
    EXPECT_TRUE(info.bTopmost);
    EXPECT_TRUE(info.dwExStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(info.dwStyle & WS_VISIBLE);
    const WINDOW_STATE *pst = PlatformWindowState(hwnd);
    ASSERT_NE(nullptr, pst);
    EXPECT_EQ(1, pst->cxBorder);
    // The last pixel of the bottom row, so the erase on showing must have covered the client to
    // its far corner.
    EXPECT_EQ(0x00FFFFFFu, pst->pPixels[320 * 224 - 1]);  // the class background

    // SWP_NOSIZE makes the two zeros for the size ignored: the height stays 226 and the bottom
    // edge is 6 + 226 = 232.
    EXPECT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, 5, 6, 0, 0, SWP_NOSIZE));
    RECT rc;
    GetWindowRect(hwnd, &rc);
    EXPECT_EQ(5, rc.left);
    EXPECT_EQ(6 + 226, rc.bottom);
    ASSERT_TRUE(HeadlessGetWindowInfo(hwnd, &info));
    EXPECT_FALSE(info.bTopmost);
    // Here the zero position is ignored instead: left stays 5, right becomes 5 + 12 = 17, and the
    // client is 12 - 2 = 10 wide.
    EXPECT_TRUE(
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 12, 12, SWP_NOMOVE | SWP_NOZORDER | SWP_HIDEWINDOW));
    GetWindowRect(hwnd, &rc);
    EXPECT_EQ(5, rc.left);
    EXPECT_EQ(17, rc.right);
    GetClientRect(hwnd, &rc);
    EXPECT_EQ(10, rc.right);
    ASSERT_TRUE(HeadlessGetWindowInfo(hwnd, &info));
    EXPECT_FALSE(info.bTopmost);  // SWP_NOZORDER kept the z-order
    EXPECT_FALSE(info.bVisible);
}

TEST_F(Windows, ShowErasesAtOnceAndUpdatePaintsOnce) {
    HWND hwnd = MakeWindow(WS_POPUP, 0, 0, 4, 4);
    g_log.msgs.clear();
    // ShowWindow returns whether the window was visible before, hence FALSE here and TRUE for the
    // repeated show. The erase comes during the call itself; WM_PAINT waits for UpdateWindow.
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWDEFAULT));
    EXPECT_EQ(Msgs({WM_SHOWWINDOW, WM_ERASEBKGND}), g_log.msgs);
    EXPECT_TRUE(ShowWindow(hwnd, SW_SHOW));
    EXPECT_TRUE(UpdateWindow(hwnd));
    EXPECT_EQ(Msgs({WM_SHOWWINDOW, WM_ERASEBKGND, WM_PAINT}), g_log.msgs);
    EXPECT_TRUE(UpdateWindow(hwnd));  // validated: nothing more
    EXPECT_EQ(3u, g_log.msgs.size());
    EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
    // Hiding a hidden window changes nothing, so it adds no second WM_SHOWWINDOW to the log.
    EXPECT_FALSE(ShowWindow(hwnd, SW_HIDE));
    EXPECT_EQ(Msgs({WM_SHOWWINDOW, WM_ERASEBKGND, WM_PAINT, WM_SHOWWINDOW}), g_log.msgs);
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWNORMAL));  // shows without WM_SHOWWINDOW
    EXPECT_EQ(WM_ERASEBKGND, g_log.msgs.back());
}

TEST_F(Windows, PlacementSendsMoveAndSizeAfterTheErase) {
    HWND hwnd = MakeWindow(WS_POPUPWINDOW, 0, 0, 10, 10);
    std::vector<LPARAM> args;
    g_log.handler = [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT *) {
        // A WM_SIZE adds two entries, its lParam and then its wParam; a WM_MOVE adds one.
        if (m == WM_MOVE || m == WM_SIZE) args.push_back(l);
        if (m == WM_SIZE) args.push_back((LPARAM)w);
        return false;
    };
    g_log.msgs.clear();
    EXPECT_TRUE(SetWindowPos(hwnd, HWND_TOPMOST, 30, 40, 22, 12, SWP_SHOWWINDOW));
    EXPECT_EQ(Msgs({WM_ERASEBKGND, WM_MOVE, WM_SIZE}), g_log.msgs);
    // Both messages describe the client, not the outer window: origin 30 + 1, 40 + 1 and size 22 -
    // 2, 12 - 2. SIZE_RESTORED is the wParam of WM_SIZE.
    EXPECT_EQ((std::vector<LPARAM>{MAKELPARAM(31, 41), MAKELPARAM(20, 10), SIZE_RESTORED}), args);
    g_log.msgs.clear();
    SetWindowPos(hwnd, NULL, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);  // a move alone
    SetWindowPos(hwnd, NULL, 5, 5, 22, 12, SWP_NOZORDER);             // nothing changes
    EXPECT_EQ(Msgs({WM_MOVE}), g_log.msgs);
    // At the far edge the client origin's low 16 bits still arrive.
    args.clear();
    // With a width of 22 the right edge lands exactly on INT32_MAX. The client's left is INT32_MAX
    // - 21 = 0x7FFFFFEA, whose low word is 0xFFEA; its top is 0 + 1.
    EXPECT_TRUE(SetWindowPos(hwnd, NULL, INT32_MAX - 22, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    EXPECT_EQ((std::vector<LPARAM>{MAKELPARAM(0xFFEA, 1)}), args);
    g_log.msgs.clear();
    DestroyWindow(hwnd);
    EXPECT_EQ(Msgs({WM_DESTROY, WM_NCDESTROY}), g_log.msgs);
}

TEST_F(Windows, EraseFillsWithTheClassBrushOnlyWhereThePaintGoes) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 3, 2);
    Pump();
    WINDOW_STATE *pst = PlatformWindowState(hwnd);
    // Marker values written straight into the client's memory: a pixel that turns white afterwards
    // was erased, one that keeps the marker was not touched.
    for (int i = 0; i < 6; ++i) pst->pPixels[i] = 0x123456;
    RECT rc = {2, 0, 3, 2};
    InvalidateRect(hwnd, &rc, TRUE);
    EXPECT_EQ(1, Pump());
    // The rectangle is column 2 of a 3 x 2 client, which is indices 2 and 5 of the row-by-row
    // pixels.
    EXPECT_EQ((std::vector<uint32_t>{0x123456, 0x123456, 0xFFFFFF, 0x123456, 0x123456, 0xFFFFFF}),
              ReadClient(hwnd));
}

// The update region is the union of what was invalidated, not its bounding
// box: a paint DC draws only there, and BeginPaint's rectangle bounds it.
TEST_F(Windows, PaintDcIsClippedToTheUpdateRegion) {
    HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 6, 3);
    Pump();
    HBITMAP hbmBlack = MakePatternBitmap(6, 3, [](int, int) { return 0u; });
    // The first two rectangles overlap at (1,1) and the third lies apart. Their bounding box is
    // the whole 6 x 3 client, so rcPaint alone cannot show that drawing is clipped.
    const RECT kRects[] = {{0, 0, 2, 2}, {1, 1, 3, 2}, {5, 2, 6, 3}};
    for (const RECT &rc : kRects) InvalidateRect(hwnd, &rc, FALSE);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    EXPECT_EQ(0, ps.rcPaint.left);
    EXPECT_EQ(0, ps.rcPaint.top);
    EXPECT_EQ(6, ps.rcPaint.right);
    EXPECT_EQ(3, ps.rcPaint.bottom);
    HDC hdcMem = CreateCompatibleDC(NULL);
    HGDIOBJ hOld = SelectObject(hdcMem, hbmBlack);
    EXPECT_TRUE(BitBlt(hdc, 0, 0, 6, 3, hdcMem, 0, 0, SRCCOPY));
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(hdcMem, hOld);
    EndPaint(hwnd, &ps);
    const uint32_t W = 0xFFFFFF;
    // Row 0 is black in columns 0 and 1, row 1 in columns 0 to 2, row 2 in column 5 alone; the
    // rest keeps the white background.
    EXPECT_EQ((std::vector<uint32_t>{0, 0, W, W, W, W, 0, 0, 0, W, W, W, W, W, W, W, W, 0}),
              ReadClient(hwnd));
    DeleteDC(hdcMem);
    DeleteObject(hbmBlack);
    // Many pieces become their bounding box, which still holds them all.
    for (int i = 0; i < 200; ++i) {
        // Both remainders advance together, so the 200 calls go round six cells: (0,0), (1,1),
        // (2,2), (3,0), (4,1) and (5,2). The last one puts the right edge at 6.
        RECT rc = {i % 6, i % 3, i % 6 + 1, i % 3 + 1};
        InvalidateRect(hwnd, &rc, FALSE);
    }
    hdc = BeginPaint(hwnd, &ps);
    EXPECT_EQ(6, ps.rcPaint.right);
    EndPaint(hwnd, &ps);
}

// Growing a window whose class does not redraw on that change keeps the
// pixels it had and erases and paints only the new part; CS_HREDRAW and
// CS_VREDRAW ask for the whole client after a change of width or height.
TEST_F(Windows, ResizeRedrawsOnlyWhatTheClassAsksFor) {
    // Each redraw style is tried with a change in its own direction and in the other one.
    // CS_HREDRAW with 4 x 3 keeps the old 8 pixels, since the width did not change; with 6 x 2 all
    // 12 are repainted.
    const struct {
        UINT uStyle;
        int cx, cy;   // the new outer size (from 4 x 2)
        bool bWhole;  // the whole client repainted
    } kCases[] = {{0, 6, 3, false},
                  {CS_HREDRAW, 4, 3, false},
                  {CS_HREDRAW, 6, 2, true},
                  {CS_VREDRAW, 6, 2, false},
                  {CS_VREDRAW, 4, 3, true}};
    int n = 0;
    for (const auto &c : kCases) {
        char szClass[24];
        // The redraw style belongs to the class and class names must be unique, so each case
        // registers its own: Resize0, Resize1 and so on.
        snprintf(szClass, sizeof(szClass), "Resize%d", n++);
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof(wc);
        wc.style = c.uStyle;
        wc.lpfnWndProc = RecordingProc;
        wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = szClass;
        ASSERT_NE(0, RegisterClassExA(&wc));
        HWND hwnd = CreateWindowExA(0, szClass, "", WS_POPUP | WS_VISIBLE, 0, 0, 4, 2, NULL, NULL,
                                    NULL, NULL);
        Pump();
        WINDOW_STATE *pst = PlatformWindowState(hwnd);
        // The client is 4 x 2 = 8 pixels, as a plain WS_POPUP has no border. The marker shows
        // later which of them survived the resize.
        for (int i = 0; i < 8; ++i) pst->pPixels[i] = 0x123456;
        SetWindowPos(hwnd, NULL, 0, 0, c.cx, c.cy, SWP_NOMOVE | SWP_NOZORDER);
        Pump();
        std::vector<uint32_t> px = ReadClient(hwnd);
        for (int y = 0; y < c.cy; ++y) {
            for (int x = 0; x < c.cx; ++x) {
                // A pixel survives if it lay in the old 4 x 2 client and the class did not ask for
                // a whole redraw.
                bool bKept = !c.bWhole && x < 4 && y < 2;
                EXPECT_EQ(bKept ? 0x123456u : 0xFFFFFFu, px[(size_t)(y * c.cx + x)])
                    << szClass << " at " << x << "," << y;
            }
        }
        DestroyWindow(hwnd);
    }
}

TEST_F(Windows, AltF4ClosesThroughTheDefaultProcedure) {
    HWND hwnd = MakeWindow(WS_POPUPWINDOW | WS_VISIBLE, 0, 0, 4, 4);
    Pump();
    HeadlessPostKey(hwnd, VK_F4, FALSE);          // plain F4 does nothing
    PostMessageA(hwnd, WM_SYSKEYDOWN, VK_F4, 1);  // F4 as a system key without Alt neither
    Pump();
    ASSERT_TRUE(IsWindow(hwnd));
    g_log.msgs.clear();
    // Bit 29 of lParam says that Alt is down; the message posted above with lParam 1 lacks it.
    // Calling the default procedure directly bypasses RecordingProc, so no WM_SYSKEYDOWN shows up
    // in the log.
    DefWindowProcA(hwnd, WM_SYSKEYDOWN, VK_F4, (LPARAM)1 << 29);
    EXPECT_TRUE(g_log.msgs.empty());  // the close is posted, not sent from within
    Pump();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(Msgs({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}), g_log.msgs);
    hwnd = MakeWindow(WS_POPUPWINDOW | WS_VISIBLE, 0, 0, 4, 4);
    Pump();
    g_log.msgs.clear();
    HeadlessPostKey(hwnd, VK_F4, TRUE);
    Pump();
    EXPECT_FALSE(IsWindow(hwnd));
    // The key's release was already queued when the default procedure posted its WM_SYSCOMMAND, so
    // WM_SYSKEYUP comes before the close.
    EXPECT_EQ(Msgs({WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}),
              g_log.msgs);
}

TEST_F(Windows, BadWindowHandlesFailCleanly) {
    HWND hwnd = MakeWindow(WS_POPUP, 0, 0, 4, 4);
    DestroyWindow(hwnd);
    RECT rc;
    PAINTSTRUCT ps;
    // Two kinds of bad handle: one whose window has been destroyed, and a number that creation did
    // not return here.
    for (HWND h : {hwnd, (HWND)(uintptr_t)0x4321}) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_FALSE(DestroyWindow(h));
        EXPECT_FALSE(ShowWindow(h, SW_SHOW));
        EXPECT_FALSE(UpdateWindow(h));
        EXPECT_FALSE(SetWindowPos(h, HWND_TOP, 0, 0, 1, 1, 0));
        EXPECT_FALSE(GetWindowRect(h, &rc));
        EXPECT_FALSE(GetClientRect(h, &rc));
        EXPECT_FALSE(InvalidateRect(h, NULL, TRUE));
        EXPECT_EQ(nullptr, BeginPaint(h, &ps));
        EXPECT_EQ(nullptr, GetDC(h));
        EXPECT_EQ(0u, SetTimer(h, 1, 10, NULL));
        EXPECT_FALSE(PostMessageA(h, WM_CLOSE, 0, 0));
        EXPECT_EQ(0, SendMessageA(h, WM_CLOSE, 0, 0));
        EXPECT_EQ(nullptr, PlatformWindowState(h));
    }
    // Four from creation (WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE) and two from destruction. The
    // WM_CLOSE sent to the dead handle must not reach the window procedure.
    EXPECT_EQ(6u, g_log.msgs.size());  // only the first window's own six messages
}

TEST_F(Windows, ScreenModuleStockResourcesAndMessageBoxes) {
    // The reset sets the screen size that GetSystemMetrics reports.
    HeadlessReset(300, 223);
    EXPECT_EQ(300, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(223, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_NE(nullptr, GetModuleHandleA(NULL));
    EXPECT_EQ(GetModuleHandleA(NULL), GetModuleHandleA(NULL));
    EXPECT_NE(nullptr, LoadIconA(NULL, IDI_APPLICATION));
    EXPECT_NE(nullptr, LoadCursorA(NULL, IDC_ARROW));
    // With a NULL module only the predefined icons can be loaded, and 1 is not the number of one.
    EXPECT_EQ(nullptr, LoadIconA(NULL, MAKEINTRESOURCEA(1)));
    EXPECT_EQ(0u, HeadlessMessageBoxes(NULL));
    // The call returns IDOK with nobody to press a button, and the box is kept for
    // HeadlessMessageBoxes to report. The two caption bytes outside ASCII must come back
    // unchanged.
    EXPECT_EQ(IDOK, MessageBoxA(NULL, "RegisterClass function failed!", "Pelluna\xCC\xD8",
                                MB_ICONERROR | MB_OK));
    HEADLESS_MESSAGE_BOX box;
    EXPECT_EQ(1u, HeadlessMessageBoxes(&box));
    EXPECT_STREQ("RegisterClass function failed!", box.szText);
    EXPECT_STREQ("Pelluna\xCC\xD8", box.szCaption);
    EXPECT_EQ((UINT)(MB_ICONERROR | MB_OK), box.uType);
}

}  // namespace
