// SPDX-License-Identifier: MIT
// The pixels of the test picture that make_test_bmp writes and the tests
// expect back: 5 x 3, so 24-bit rows need one padding byte.
#ifndef PELLUNA_TESTS_PLATFORM_TEST_PICTURE_H
#define PELLUNA_TESTS_PLATFORM_TEST_PICTURE_H

#include <stdint.h>

const int kTestPicWidth = 5;
const int kTestPicHeight = 3;

// Pixel (x, y), y from the top, as 0x00RRGGBB.
inline uint32_t TestPicPixel(int x, int y) {
    return (uint32_t)(0x10 + x) | ((uint32_t)(0x40 + y) << 8) |
           ((uint32_t)(0x80 + 7 * x + y) << 16);
}

#endif  // PELLUNA_TESTS_PLATFORM_TEST_PICTURE_H
