// SPDX-License-Identifier: MIT
// Writes the test picture as a 24-bit bottom-up BMP: make_test_bmp out.bmp
#include <stdio.h>

#include "bmp_writer.h"
#include "test_picture.h"

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    std::vector<unsigned char> f = MakeBmp(kTestPicWidth, kTestPicHeight, 24, false, TestPicPixel);
    FILE *fp = fopen(argv[1], "wb");
    if (fp == NULL) return 1;
    size_t n = fwrite(f.data(), 1, f.size(), fp);
    return (fclose(fp) == 0 && n == f.size()) ? 0 : 1;
}
