// SPDX-License-Identifier: MIT
// e2e_image_check: exact pixel checks on screenshots of the running program
// (PNG, BMP, anything stb_image reads). Positions and boxes are in pixels.
//
//   e2e_image_check ring  SHOT X Y PICTURE  PICTURE's outermost ring at (X, Y)
//   e2e_image_check rect  SHOT X Y PICTURE  all of PICTURE at (X, Y)
//   e2e_image_check frame SHOT X Y W H      the one-pixel ring around the box is black
//   e2e_image_check diff  A B X Y W H [N]   the box is alike in A and B; with N, the
//                                           differing pixels also per cell of an N x N grid
//   e2e_image_check disc  A B CX CY R       the disc of radius R is alike in A and B
//
// Prints one line, what it compared and how many pixels differ, e.g.
// "ring of vesk.bmp at 353,273 in a.png: 0 of 1084 pixels differ"; diff with
// N adds ", by cell: " and the N * N counts, rows top-down. ring, rect and
// frame also name the first few differing pixels on standard error.
// Exit code 0 when no pixel differs, 1 when some do, 2 on bad use
// (arguments, an unreadable file, a box outside an image).
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <stb_image.h>

namespace {

// An image as stb_image reads it.
struct IMAGE {
    int w = 0;                       // pixels
    int h = 0;                       // pixels
    std::vector<unsigned char> rgb;  // w * h * 3 bytes, rows top-down
};

// A w x h box of A against the box of the same size in B, or against black.
struct PAIRING {
    const IMAGE *pA = nullptr;  // not owned
    int ax = 0;                 // the box's corner in A
    int ay = 0;
    const IMAGE *pB = nullptr;  // not owned; null: black
    int bx = 0;                 // the box's corner in B
    int by = 0;
    int w = 0;
    int h = 0;
};

// Which pixels of the box take part.
enum SHAPE { SHAPE_BOX, SHAPE_RING, SHAPE_DISC };

// What a comparison found.
struct TALLY {
    long nCompared = 0;
    long nDiffer = 0;
    std::vector<long> cells;  // differing pixels per grid cell, rows top-down
};

const char *Base(const char *pszPath) {
    const char *p = strrchr(pszPath, '/');
    return p ? p + 1 : pszPath;
}

bool Load(const char *pszPath, IMAGE *pImage) {
    int n = 0;
    unsigned char *p = stbi_load(pszPath, &pImage->w, &pImage->h, &n, 3);
    if (!p) {
        fprintf(stderr, "e2e_image_check: cannot read %s: %s\n", pszPath, stbi_failure_reason());
        return false;
    }
    pImage->rgb.assign(p, p + (size_t)pImage->w * (size_t)pImage->h * 3);
    stbi_image_free(p);
    return true;
}

// A whole decimal number, nothing else.
bool ToInt(const char *psz, int *pn) {
    char *pEnd = nullptr;
    long n = strtol(psz, &pEnd, 10);
    if (pEnd == psz || *pEnd != '\0' || n < -1000000 || n > 1000000) return false;
    *pn = (int)n;
    return true;
}

bool ToInts(char **argv, int count, int *pn) {
    for (int i = 0; i < count; ++i) {
        if (!ToInt(argv[i], &pn[i])) {
            fprintf(stderr, "e2e_image_check: '%s' is not a number\n", argv[i]);
            return false;
        }
    }
    return true;
}

bool Inside(const IMAGE &image, int x, int y, int w, int h) {
    return x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= image.w && y + h <= image.h;
}

bool Fits(const PAIRING &p) {
    if (Inside(*p.pA, p.ax, p.ay, p.w, p.h) && (!p.pB || Inside(*p.pB, p.bx, p.by, p.w, p.h))) {
        return true;
    }
    fprintf(stderr, "e2e_image_check: box outside an image\n");
    return false;
}

const unsigned char *At(const IMAGE &image, int x, int y) {
    return &image.rgb[((size_t)y * (size_t)image.w + (size_t)x) * 3];
}

bool InShape(SHAPE shape, int dx, int dy, int w, int h) {
    int r = w / 2;  // a disc's box is 2r + 1 wide
    switch (shape) {
    case SHAPE_RING: return dx == 0 || dy == 0 || dx == w - 1 || dy == h - 1;
    case SHAPE_DISC: return (dx - r) * (dx - r) + (dy - r) * (dy - r) <= r * r;
    case SHAPE_BOX: break;
    }
    return true;
}

// Compares the shape's pixels; names the first few that differ if bShow.
TALLY Compare(const PAIRING &p, SHAPE shape, int nGrid, bool bShow) {
    static const unsigned char kBlack[3] = {0, 0, 0};
    TALLY tally;
    tally.cells.assign((size_t)nGrid * (size_t)nGrid, 0);
    for (int dy = 0; dy < p.h; ++dy) {
        for (int dx = 0; dx < p.w; ++dx) {
            if (!InShape(shape, dx, dy, p.w, p.h)) continue;
            ++tally.nCompared;
            const unsigned char *a = At(*p.pA, p.ax + dx, p.ay + dy);
            const unsigned char *b = p.pB ? At(*p.pB, p.bx + dx, p.by + dy) : kBlack;
            if (memcmp(a, b, 3) == 0) continue;
            if (bShow && tally.nDiffer < 5) {
                fprintf(stderr, "box pixel (%d, %d): %u,%u,%u, expected %u,%u,%u\n", dx, dy, a[0],
                        a[1], a[2], b[0], b[1], b[2]);
            }
            ++tally.nDiffer;
            ++tally.cells[(size_t)(dy * nGrid / p.h * nGrid + dx * nGrid / p.w)];
        }
    }
    return tally;
}

int Report(const std::string &what, const TALLY &tally) {
    printf("%s: %ld of %ld pixels differ", what.c_str(), tally.nDiffer, tally.nCompared);
    if (tally.cells.size() > 1) {
        printf(", by cell:");
        for (long n : tally.cells) printf(" %ld", n);
    }
    printf("\n");
    return tally.nDiffer == 0 ? 0 : 1;
}

std::string Format(const char *pszFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char *pszFormat, ...) {
    char sz[1024];
    va_list args;
    va_start(args, pszFormat);
    vsnprintf(sz, sizeof sz, pszFormat, args);
    va_end(args);
    return sz;
}

// ring|rect SHOT X Y PICTURE
int PictureAt(SHAPE shape, char **argv) {
    int xy[2];
    IMAGE shot, picture;
    if (!ToInts(argv + 3, 2, xy)) return 2;
    if (!Load(argv[2], &shot) || !Load(argv[5], &picture)) return 2;
    PAIRING p = {&shot, xy[0], xy[1], &picture, 0, 0, picture.w, picture.h};
    if (!Fits(p)) return 2;
    return Report(
        Format("%s of %s at %d,%d in %s", argv[1], Base(argv[5]), xy[0], xy[1], Base(argv[2])),
        Compare(p, shape, 1, true));
}

// frame SHOT X Y W H
int Frame(char **argv) {
    int box[4];
    IMAGE shot;
    if (!ToInts(argv + 3, 4, box) || !Load(argv[2], &shot)) return 2;
    PAIRING p = {&shot, box[0] - 1, box[1] - 1, nullptr, 0, 0, box[2] + 2, box[3] + 2};
    if (!Fits(p)) return 2;
    return Report(Format("black frame around %d,%d %dx%d in %s", box[0], box[1], box[2], box[3],
                         Base(argv[2])),
                  Compare(p, SHAPE_RING, 1, true));
}

// diff A B X Y W H [N]
int Diff(int argc, char **argv) {
    int box[5] = {0, 0, 0, 0, 1};
    IMAGE a, b;
    if (!ToInts(argv + 4, argc - 4, box)) return 2;
    if (box[4] < 1 || box[4] > 64) {
        fprintf(stderr, "e2e_image_check: grid of %d cells a side\n", box[4]);
        return 2;
    }
    if (!Load(argv[2], &a) || !Load(argv[3], &b)) return 2;
    PAIRING p = {&a, box[0], box[1], &b, box[0], box[1], box[2], box[3]};
    if (!Fits(p)) return 2;
    return Report(Format("diff of %d,%d %dx%d in %s and %s", box[0], box[1], box[2], box[3],
                         Base(argv[2]), Base(argv[3])),
                  Compare(p, SHAPE_BOX, box[4], false));
}

// disc A B CX CY R
int Disc(char **argv) {
    int c[3];
    IMAGE a, b;
    if (!ToInts(argv + 4, 3, c)) return 2;
    if (!Load(argv[2], &a) || !Load(argv[3], &b)) return 2;
    int r = c[2];
    PAIRING p = {&a, c[0] - r, c[1] - r, &b, c[0] - r, c[1] - r, 2 * r + 1, 2 * r + 1};
    if (r < 0 || !Fits(p)) return 2;
    return Report(Format("disc of radius %d at %d,%d in %s and %s", r, c[0], c[1], Base(argv[2]),
                         Base(argv[3])),
                  Compare(p, SHAPE_DISC, 1, false));
}

int Usage(void) {
    fprintf(stderr,
            "usage: e2e_image_check ring|rect SHOT X Y PICTURE | frame SHOT X Y W H |\n"
            "       diff A B X Y W H [N] | disc A B CX CY R\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "ring" && argc == 6) return PictureAt(SHAPE_RING, argv);
    if (verb == "rect" && argc == 6) return PictureAt(SHAPE_BOX, argv);
    if (verb == "frame" && argc == 7) return Frame(argv);
    if (verb == "diff" && (argc == 8 || argc == 9)) return Diff(argc, argv);
    if (verb == "disc" && argc == 7) return Disc(argv);
    return Usage();
}
