// Exact pixel checks on screenshots of the running program.
//   screen_check ring SHOT PICTURE X Y      picture's outermost ring at (X, Y)?
//   screen_check frame SHOT X Y W H         one-pixel black ring around (X, Y, W, H)?
//   screen_check diff A B X Y W H [N]       differing pixels in the rectangle;
//                                           with N, also per cell of an N x N grid
// Exit code 0 when the check holds (diff always holds), 1 when not, 2 on bad use.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <stb_image.h>

namespace {

struct IMAGE {
    int w = 0;
    int h = 0;
    std::vector<unsigned char> rgb;  // w * h * 3 bytes, rows top-down
};

bool Load(const char *pszPath, IMAGE *pImage) {
    int n;
    unsigned char *p = stbi_load(pszPath, &pImage->w, &pImage->h, &n, 3);
    if (!p) {
        fprintf(stderr, "screen_check: cannot read %s: %s\n", pszPath, stbi_failure_reason());
        return false;
    }
    pImage->rgb.assign(p, p + (size_t)pImage->w * (size_t)pImage->h * 3);
    stbi_image_free(p);
    return true;
}

const unsigned char *At(const IMAGE &image, int x, int y) {
    return &image.rgb[((size_t)y * (size_t)image.w + (size_t)x) * 3];
}

bool Inside(const IMAGE &image, int x, int y, int w, int h) {
    return x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= image.w && y + h <= image.h;
}

// Calls fn(x, y) for every pixel of the outermost ring of a w x h rectangle.
template <typename FN>
void ForRing(int w, int h, FN fn) {
    for (int x = 0; x < w; ++x) {
        fn(x, 0);
        fn(x, h - 1);
    }
    for (int y = 1; y < h - 1; ++y) {
        fn(0, y);
        fn(w - 1, y);
    }
}

int Ring(const char *pszShot, const char *pszPicture, int x0, int y0) {
    IMAGE shot, picture;
    if (!Load(pszShot, &shot) || !Load(pszPicture, &picture)) return 2;
    if (!Inside(shot, x0, y0, picture.w, picture.h)) return 1;
    int nBad = 0;
    ForRing(picture.w, picture.h, [&](int x, int y) {
        if (memcmp(At(shot, x0 + x, y0 + y), At(picture, x, y), 3) == 0) return;
        if (nBad++ < 5) {
            const unsigned char *s = At(shot, x0 + x, y0 + y), *p = At(picture, x, y);
            fprintf(stderr, "ring (%d, %d): screen %u,%u,%u picture %u,%u,%u\n", x, y, s[0], s[1],
                    s[2], p[0], p[1], p[2]);
        }
    });
    printf("%d ring pixels differ\n", nBad);
    return nBad == 0 ? 0 : 1;
}

int Frame(const char *pszShot, int x0, int y0, int w, int h) {
    IMAGE shot;
    if (!Load(pszShot, &shot)) return 2;
    if (!Inside(shot, x0 - 1, y0 - 1, w + 2, h + 2)) return 1;
    int nBad = 0;
    const unsigned char black[3] = {0, 0, 0};
    ForRing(w + 2, h + 2, [&](int x, int y) {
        if (memcmp(At(shot, x0 - 1 + x, y0 - 1 + y), black, 3) != 0) ++nBad;
    });
    printf("%d border pixels not black\n", nBad);
    return nBad == 0 ? 0 : 1;
}

int Diff(const char *pszA, const char *pszB, int x0, int y0, int w, int h, int nGrid) {
    IMAGE a, b;
    if (!Load(pszA, &a) || !Load(pszB, &b)) return 2;
    if (!Inside(a, x0, y0, w, h) || !Inside(b, x0, y0, w, h)) return 2;
    std::vector<int> cells((size_t)(nGrid * nGrid), 0);
    int nDiff = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (memcmp(At(a, x0 + x, y0 + y), At(b, x0 + x, y0 + y), 3) == 0) continue;
            ++nDiff;
            ++cells[(size_t)(y * nGrid / h * nGrid + x * nGrid / w)];
        }
    }
    printf("%d", nDiff);
    if (nGrid > 1) {
        for (int n : cells) printf(" %d", n);
    }
    printf("\n");
    return 0;
}

int Usage(void) {
    fprintf(stderr,
            "usage: screen_check ring SHOT PICTURE X Y | frame SHOT X Y W H |"
            " diff A B X Y W H [N]\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) return Usage();
    std::string cmd = argv[1];
    auto num = [&](int i) { return atoi(argv[i]); };
    if (cmd == "ring" && argc == 6) return Ring(argv[2], argv[3], num(4), num(5));
    if (cmd == "frame" && argc == 7) return Frame(argv[2], num(3), num(4), num(5), num(6));
    if (cmd == "diff" && (argc == 8 || argc == 9))
        return Diff(argv[2], argv[3], num(4), num(5), num(6), num(7), argc == 9 ? num(8) : 1);
    return Usage();
}
