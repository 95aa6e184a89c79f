// pelluna-imgcmp: exact pixel comparison of rectangles of two images (PNG,
// BMP, anything stb_image reads), for the Wine screenshots.
//
//   pelluna-imgcmp ring A ax ay B bx by w h   outermost ring of a w x h box
//   pelluna-imgcmp rect A ax ay B bx by w h   the whole box
//   pelluna-imgcmp disc A B cx cy r           disc of radius r, same place in both
//
// Prints "differ N of M" and exits 0 when N is 0, 1 when pixels differ and 2
// on bad use (unreadable file, box outside an image).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "stb_image.h"

namespace {

// An image as stb_image gives it: RGB, rows top-down.
struct Image {
    unsigned char *pRgb;  // owned; stbi_image_free
    int w;
    int h;
};

bool Load(const char *path, Image *pImg) {
    int n = 0;
    pImg->pRgb = stbi_load(path, &pImg->w, &pImg->h, &n, 3);
    if (!pImg->pRgb) std::fprintf(stderr, "pelluna-imgcmp: cannot read %s\n", path);
    return pImg->pRgb != nullptr;
}

bool Inside(const Image &img, int x, int y, int w, int h) {
    return x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= img.w && y + h <= img.h;
}

bool Same(const Image &a, int ax, int ay, const Image &b, int bx, int by) {
    const unsigned char *pa = a.pRgb + 3 * ((size_t)ay * (size_t)a.w + (size_t)ax);
    const unsigned char *pb = b.pRgb + 3 * ((size_t)by * (size_t)b.w + (size_t)bx);
    return std::memcmp(pa, pb, 3) == 0;
}

// Which offsets (dx, dy) inside the w x h box take part.
using Mask = std::function<bool(int dx, int dy)>;

int Compare(const Image &a, int ax, int ay, const Image &b, int bx, int by, int w, int h,
            const Mask &inMask) {
    long differ = 0;
    long total = 0;
    for (int dy = 0; dy < h; ++dy) {
        for (int dx = 0; dx < w; ++dx) {
            if (!inMask(dx, dy)) continue;
            ++total;
            if (!Same(a, ax + dx, ay + dy, b, bx + dx, by + dy)) ++differ;
        }
    }
    std::printf("differ %ld of %ld\n", differ, total);
    return differ == 0 ? 0 : 1;
}

int Usage(void) {
    std::fprintf(stderr,
                 "usage: pelluna-imgcmp ring|rect A ax ay B bx by w h\n"
                 "       pelluna-imgcmp disc A B cx cy r\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) return Usage();
    bool bDisc = std::strcmp(argv[1], "disc") == 0;
    bool bRing = std::strcmp(argv[1], "ring") == 0;
    bool bRect = std::strcmp(argv[1], "rect") == 0;
    if (!(bDisc && argc == 7) && !((bRing || bRect) && argc == 10)) return Usage();

    Image a = {};
    Image b = {};
    int rc = 2;
    const char *pathB = bDisc ? argv[3] : argv[5];
    if (Load(argv[2], &a) && Load(pathB, &b)) {
        if (bDisc) {
            int cx = std::atoi(argv[4]), cy = std::atoi(argv[5]), r = std::atoi(argv[6]);
            int x = cx - r, y = cy - r, d = 2 * r + 1;
            if (Inside(a, x, y, d, d) && Inside(b, x, y, d, d)) {
                rc = Compare(a, x, y, b, x, y, d, d, [r](int dx, int dy) {
                    return (dx - r) * (dx - r) + (dy - r) * (dy - r) <= r * r;
                });
            } else {
                std::fprintf(stderr, "pelluna-imgcmp: disc outside an image\n");
            }
        } else {
            int ax = std::atoi(argv[3]), ay = std::atoi(argv[4]);
            int bx = std::atoi(argv[6]), by = std::atoi(argv[7]);
            int w = std::atoi(argv[8]), h = std::atoi(argv[9]);
            if (Inside(a, ax, ay, w, h) && Inside(b, bx, by, w, h)) {
                rc = Compare(a, ax, ay, b, bx, by, w, h, [bRing, w, h](int dx, int dy) {
                    return !bRing || dx == 0 || dy == 0 || dx == w - 1 || dy == h - 1;
                });
            } else {
                std::fprintf(stderr, "pelluna-imgcmp: box outside an image\n");
            }
        }
    }
    stbi_image_free(a.pRgb);
    stbi_image_free(b.pRgb);
    return rc;
}
