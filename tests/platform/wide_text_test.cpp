// SPDX-License-Identifier: MIT
// Code page 936 and the wide forms: MultiByteToWideChar, Unicode classes
// and windows, MessageBoxW.
#include <iconv.h>
#include <string.h>

#include <string>
#include <thread>

#include "platform_fixture.h"

namespace {

using WideText = PlatformTest;

const char kTitle936[] = "Pelluna\xCC\xD8\xD0\xA7";  // "Pelluna特效"
const WCHAR kTitle16[] = {'P', 'e', 'l', 'l', 'u', 'n', 'a', 0x7279, 0x6548, 0};

std::vector<WCHAR> Wide(const char *psz) {
    std::vector<WCHAR> w(64, 0xCCCC);
    int n = MultiByteToWideChar(936, 0, psz, -1, w.data(), (int)w.size());
    w.resize(n > 0 ? (size_t)n : 0);
    return w;
}

TEST_F(WideText, MultiByteToWideCharConvertsCodePage936) {
    EXPECT_EQ(std::vector<WCHAR>(kTitle16, kTitle16 + 10), Wide(kTitle936));
    EXPECT_EQ(936u, GetACP());
    WCHAR w[16];
    EXPECT_EQ(10, MultiByteToWideChar(CP_ACP, 0, kTitle936, -1, NULL, 0));  // the size needed
    EXPECT_EQ(0, MultiByteToWideChar(936, 0, kTitle936, -1, w, 9));         // too small
    EXPECT_EQ(9, MultiByteToWideChar(936, 0, kTitle936, 11, w, 16));        // no NUL counted
    EXPECT_EQ(0x6548, w[8]);
    EXPECT_EQ(0, MultiByteToWideChar(1252, 0, "a", -1, w, 16));  // other code pages: refused
    EXPECT_EQ(0, MultiByteToWideChar(936, 0, NULL, -1, w, 16));
    // A lead byte without its trail byte costs one '?', the rest converts.
    EXPECT_EQ((std::vector<WCHAR>{'a', '?', 0}), Wide("a\xCC"));
}

// Bytes that are no character, split as Win32 splits them, and the
// private-use cells; "!" marks what MB_ERR_INVALID_CHARS refuses.
TEST_F(WideText, InvalidBytesAndPrivateCellsConvertAsInWin32) {
    const struct {
        const char *psz;
        int cb;
        std::vector<WCHAR> want;
        bool bInvalid;
    } kCases[] = {
        {"\x81\x31z", 3, {'?', 'z'}, true},  // the trail byte goes with the lead
        {"\x81\x7Fz", 3, {'?', 'z'}, true},
        {"\x81\xFFz", 3, {'?', 'z'}, true},
        {"\xCC\0b", 3, {'?', 0, 'b'}, true},  // a NUL stays text of its own
        {"a\xCC", 2, {'a', '?'}, true},       // a lead byte at the end
        {"\xFF", 1, {0xF8F5}, true},
        {"\x80", 1, {0x20AC}, false},
        {"\xAA\xA1\xAF\xFE", 4, {0xE000, 0xE233}, false},  // user-defined areas
        {"\xF8\xA1\xFE\xFE", 4, {0xE234, 0xE4C5}, false},
        {"\xA1\x40\xA1\x80\xA7\xA0", 6, {0xE4C6, 0xE505, 0xE765}, false},
        {"\xA2\xAB\xA9\xFE\xFE\xA0", 6, {0xE766, 0xE80F, 0xE864}, false},  // unassigned
        {"\xA2\xAA\xFE\xA1", 4, {0x2179, 0xE468}, false},                  // their neighbours
    };
    for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i) {
        const auto &c = kCases[i];
        WCHAR w[8];
        int n = MultiByteToWideChar(936, 0, c.psz, c.cb, w, 8);
        EXPECT_EQ(c.want, std::vector<WCHAR>(w, w + (n > 0 ? n : 0))) << "case " << i;
        SetLastError(0);
        n = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, c.psz, c.cb, NULL, 0);
        EXPECT_EQ(c.bInvalid ? 0 : (int)c.want.size(), n) << "case " << i;
        EXPECT_EQ(c.bInvalid ? (DWORD)ERROR_NO_UNICODE_TRANSLATION : 0u, GetLastError())
            << "case " << i;
    }
}

// Every pair the C library's GBK converts converts the same here; every
// other pair with a trail byte is a private-use cell.
TEST_F(WideText, EveryStandardPairAgreesWithIconv) {
    iconv_t cd = iconv_open("UTF-16LE", "GBK");
    if (cd == (iconv_t)-1) GTEST_SKIP() << "the C library has no GBK";
    int nStandard = 0, nPrivate = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            char in[2] = {(char)lead, (char)trail};
            unsigned char out[8];
            char *pIn = in, *pOut = (char *)out;
            size_t cbIn = 2, cbOut = sizeof(out);
            bool bConverted = iconv(cd, &pIn, &cbIn, &pOut, &cbOut) != (size_t)-1;
            iconv(cd, NULL, NULL, NULL, NULL);
            WCHAR w[4];
            int n = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, in, 2, w, 4);
            ASSERT_EQ(1, n) << std::hex << lead << trail;
            if (bConverted) {
                ASSERT_EQ(2u, sizeof(out) - cbOut) << std::hex << lead << trail;
                ASSERT_EQ(out[0] | (out[1] << 8), w[0]) << std::hex << lead << trail;
                ++nStandard;
            } else {
                ASSERT_TRUE(w[0] >= 0xE000 && w[0] <= 0xE864) << std::hex << lead << trail;
                ++nPrivate;
            }
        }
    }
    iconv_close(cd);
    EXPECT_EQ(672 + 564 + 658 + 255, nPrivate);
    EXPECT_EQ(126 * 190 - nPrivate, nStandard);
}

TEST_F(WideText, FailuresSetTheLastErrorOfTheirThread) {
    WCHAR w[2];
    const struct {
        DWORD dwFlags;
        const char *psz;
        int cb, cch;
        int nWant;
        DWORD dwError;
    } kCases[] = {
        {0, "ab", 0, 2, 0, ERROR_INVALID_PARAMETER},
        {MB_ERR_INVALID_CHARS, "ab", 0, 2, 0, ERROR_INVALID_PARAMETER},
        {0, "abc", 3, 2, 0, ERROR_INSUFFICIENT_BUFFER},
        {0, "ab", -2, 0, 3, 0xBEEF},  // any negative length reads to the NUL
        {0, "ab", 2, 2, 2, 0xBEEF},   // success leaves it
    };
    for (const auto &c : kCases) {
        SetLastError(0xBEEF);
        EXPECT_EQ(c.nWant,
                  MultiByteToWideChar(936, c.dwFlags, c.psz, c.cb, c.cch ? w : NULL, c.cch))
            << c.psz << " " << c.cb;
        EXPECT_EQ(c.dwError, GetLastError()) << c.psz << " " << c.cb;
    }
    EXPECT_EQ('a', w[0]);  // too small a buffer holds what fitted
    EXPECT_EQ('b', w[1]);
    DWORD dwOther = 1;
    std::thread([&] { dwOther = GetLastError(); }).join();
    EXPECT_EQ(0u, dwOther);  // each thread has its own
    EXPECT_EQ(0xBEEFu, GetLastError());
}

TEST_F(WideText, AWideClassMakesUnicodeWindowsWithWideCreationMessages) {
    std::vector<std::u16string> names;
    static std::vector<std::u16string> *s_pNames;
    s_pNames = &names;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_NCCREATE || m == WM_CREATE) {
            const CREATESTRUCTW *pcs = (const CREATESTRUCTW *)l;
            s_pNames->push_back(std::u16string((const char16_t *)pcs->lpszName) + u"|" +
                                std::u16string((const char16_t *)pcs->lpszClass));
        }
        return DefWindowProcW(h, m, w, l);
    };
    const WCHAR kClass[] = {'W', 'i', 'd', 'e', 0};
    wc.lpszClassName = kClass;
    ASSERT_NE(0, RegisterClassExW(&wc));
    HWND hwnd =
        CreateWindowExW(0, kClass, kTitle16, WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    ASSERT_NE(nullptr, hwnd);
    EXPECT_TRUE(IsWindowUnicode(hwnd));
    const std::u16string want = std::u16string((const char16_t *)kTitle16) + u"|Wide";
    EXPECT_EQ((std::vector<std::u16string>{want, want}), names);
    HEADLESS_WINDOW_INFO info;
    ASSERT_TRUE(HeadlessGetWindowInfo(hwnd, &info));
    EXPECT_STREQ(kTitle936, info.szTitle);  // kept in code page 936 for the back ends
    EXPECT_STREQ("Wide", info.szClass);
    // The ANSI form of an ANSI class name reaches the same class, and its
    // window is Unicode too: the class decides.
    names.clear();
    HWND hwndA =
        CreateWindowExA(0, "wide", kTitle936, WS_POPUP, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
    EXPECT_TRUE(IsWindowUnicode(hwndA));
    EXPECT_EQ(2u, names.size());
    HWND hwndAnsi = MakeWindow(WS_POPUP, 0, 0, 1, 1);
    EXPECT_FALSE(IsWindowUnicode(hwndAnsi));
    EXPECT_FALSE(IsWindowUnicode(NULL));
}

TEST_F(WideText, MessageBoxWShowsTheSameTexts) {
    const WCHAR kText[] = {'R', 'e', 'g', 0};
    EXPECT_EQ(IDOK, MessageBoxW(NULL, kText, kTitle16, MB_ICONERROR | MB_OK));
    HEADLESS_MESSAGE_BOX box;
    ASSERT_EQ(1u, HeadlessMessageBoxes(&box));
    EXPECT_STREQ("Reg", box.szText);
    EXPECT_STREQ(kTitle936, box.szCaption);
    EXPECT_EQ((UINT)(MB_ICONERROR | MB_OK), box.uType);
}

}  // namespace
