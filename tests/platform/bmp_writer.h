// SPDX-License-Identifier: MIT
// Builds BMP file images in memory for the loader tests and the test picture.
#ifndef PELLUNA_TESTS_PLATFORM_BMP_WRITER_H
#define PELLUNA_TESTS_PLATFORM_BMP_WRITER_H

#include <stdint.h>

#include <vector>

// A BMP of w x h pixels from pixel(x, y) (0x00RRGGBB, y from the top):
// BI_RGB at nBits (24 or 32), bottom-up unless bTopDown, with an info
// header of cbInfo bytes (40, 108 or 124).
template <class F>
std::vector<unsigned char> MakeBmp(int w, int h, int nBits, bool bTopDown, F pixel,
                                   uint32_t cbInfo = 40) {
    size_t stride = ((size_t)w * (size_t)nBits + 31) / 32 * 4;
    uint32_t offBits = 14 + cbInfo;
    std::vector<unsigned char> f(offBits + stride * (size_t)h, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + (size_t)i] = (unsigned char)(v >> (8 * i));
    };
    auto put16 = [&](size_t at, uint32_t v) {
        f[at] = (unsigned char)v;
        f[at + 1] = (unsigned char)(v >> 8);
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, (uint32_t)f.size());
    put32(10, offBits);
    put32(14, cbInfo);
    put32(18, (uint32_t)w);
    put32(22, (uint32_t)(bTopDown ? -h : h));
    put16(26, 1);
    put16(28, (uint32_t)nBits);
    put32(30, 0);  // BI_RGB
    put32(34, (uint32_t)(stride * (size_t)h));
    put32(38, 2834);
    put32(42, 2834);
    for (int y = 0; y < h; ++y) {
        int fileRow = bTopDown ? y : h - 1 - y;
        size_t at = offBits + stride * (size_t)fileRow;
        for (int x = 0; x < w; ++x, at += (size_t)nBits / 8) {
            uint32_t p = pixel(x, y);
            f[at] = (unsigned char)p;
            f[at + 1] = (unsigned char)(p >> 8);
            f[at + 2] = (unsigned char)(p >> 16);
            if (nBits == 32) f[at + 3] = 0xA5;  // the unused byte must be ignored
        }
    }
    return f;
}

#endif  // PELLUNA_TESTS_PLATFORM_BMP_WRITER_H
