// Code page 936 and the wide forms: MultiByteToWideChar, Unicode classes
// and windows, MessageBoxW.
#include <string.h>

#include <string>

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
