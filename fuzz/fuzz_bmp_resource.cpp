// SPDX-License-Identifier: MIT
// The stand-in's LoadBitmapA on an embedded BMP resource of any bytes; a
// bitmap it makes must read back whole.
#include <stdlib.h>

#include <vector>

#include "pelluna/bmp_file.h"
#include "pelluna/headless.h"
#include "resource_registry.h"

namespace {

// A few bytes of run-length data may declare a bitmap of up to 1 GiB, which
// the stand-in makes and fills; such sizes only slow the search down.
const long long kMostPixels = 1 << 22;

PLATFORM_RESOURCE g_resource = {"BITMAP", "FUZZ", nullptr, 0, nullptr};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    PlatformRegisterResource(&g_resource);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData) {
    BMP_FILE_LAYOUT layout;
    if (BmpFileParse(pData, cbData, &layout) == NULL &&
        (long long)layout.cx * layout.cy > kMostPixels) {
        return 0;
    }
    std::vector<unsigned char> bytes(pData, pData + cbData);  // exact size for ASan
    g_resource.pData = bytes.data();
    g_resource.cbData = bytes.size();
    HBITMAP hbm = LoadBitmapA(GetModuleHandleA(NULL), "fuzz");
    if (hbm == NULL) return 0;
    BITMAP bm;
    if (GetObjectA(hbm, sizeof bm, &bm) != (int)sizeof bm || bm.bmWidth < 1 || bm.bmHeight < 1) {
        abort();
    }
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = bm.bmWidth;
    bmi.bmiHeader.biHeight = -bm.bmHeight;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    std::vector<BYTE> pixels((size_t)bm.bmWidth * 4 * (size_t)bm.bmHeight);
    HDC hdc = CreateCompatibleDC(NULL);
    int nLines = GetDIBits(hdc, hbm, 0, (UINT)bm.bmHeight, pixels.data(), &bmi, DIB_RGB_COLORS);
    DeleteDC(hdc);
    DeleteObject(hbm);
    if (nLines != bm.bmHeight) abort();
    return 0;
}
