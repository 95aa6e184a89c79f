// SPDX-License-Identifier: MIT
// Every sum in 32-bit two's complement, computed on unsigned values so that
// wrapping is defined; shifts of negatives are arithmetic.
#include "plain_ripple.h"

#include <stddef.h>

namespace {

// Steps the height maps and renders refracted frames one cell and one byte at a time. PlainStep
// combines cur with the older heights in old, writes the result over old and swaps the two, so
// PlainRender, which reads cur, sees the newest map. Sums pass through Bits and Signed so that
// overflow wraps.
int32_t Signed(uint32_t u) { return (int32_t)u; }
uint32_t Bits(int32_t v) { return (uint32_t)v; }
int32_t Sub(int32_t a, int32_t b) { return Signed(Bits(a) - Bits(b)); }

// Takes off a thirty-second, rounded down: 500 becomes 485, 31 stays 31 and -1 becomes 0.
int32_t DampStore(int32_t v) { return v - (v >> 5); }

struct Map {
    const std::vector<int32_t> &v;
    int32_t w;
    uint32_t operator()(int32_t x, int32_t y) const { return Bits(v[(size_t)(y * w + x)]); }
};

void StepNormal(PlainRipple *p) {
    const Map c{p->cur, p->w};
    const int32_t w = p->w, h = p->h;
    auto set = [&](int32_t x, int32_t y, int32_t v) {
        int32_t &o = p->old[(size_t)(y * w + x)];
        // o still holds the height from before cur when it is subtracted. Each cell of old is read
        // only for its own update, so it can be overwritten in place.
        o = DampStore(Sub(v, o));
    };
    // Three neighbours times 2/3 weigh as much as four times 1/2. The division truncates toward
    // zero, unlike the shift: a sum of -4 gives -8 / 3 = -2, while -5 >> 1 is -3.
    auto edge = [](uint32_t s) { return Signed(2u * s) / 3; };
    for (int32_t y = 1; y < h - 1; ++y)
        for (int32_t x = 1; x < w - 1; ++x)
            set(x, y, Signed(c(x - 1, y) + c(x + 1, y) + c(x, y - 1) + c(x, y + 1)) >> 1);
    for (int32_t x = 1; x < w - 1; ++x) set(x, 0, edge(c(x - 1, 0) + c(x + 1, 0) + c(x, 1)));
    for (int32_t x = 1; x < w - 1; ++x)
        set(x, h - 1, edge(c(x - 1, h - 1) + c(x + 1, h - 1) + c(x, h - 2)));
    for (int32_t y = 1; y < h - 1; ++y) set(0, y, edge(c(1, y) + c(0, y - 1) + c(0, y + 1)));
    for (int32_t y = 1; y < h - 1; ++y)
        set(w - 1, y, edge(c(w - 2, y) + c(w - 1, y - 1) + c(w - 1, y + 1)));
    set(0, 0, Signed(c(1, 0) + c(0, 1)));
    set(w - 1, 0, Signed(c(w - 2, 0) + c(w - 1, 1)));
    set(0, h - 1, Signed(c(1, h - 1) + c(0, h - 2)));
    set(w - 1, h - 1, Signed(c(w - 2, h - 1) + c(w - 1, h - 2)));
}

void StepWide(PlainRipple *p) {
    const Map c{p->cur, p->w};
    // The kernel reaches three columns to each side, and rows keep the same margin. Cells in the
    // margin are never written, only swapped between the maps.
    for (int32_t y = 3; y <= p->h - 4; ++y) {
        for (int32_t x = 3; x <= p->w - 4; ++x) {
            // The weights add up to 32, so after the shift by 4 a level height h gives 2h, as in
            // StepNormal.
            uint32_t s = 3u * (c(x - 2, y) + c(x - 1, y) + c(x + 1, y) + c(x + 2, y)) +
                         2u * (c(x - 3, y) + c(x + 3, y)) + 8u * (c(x, y - 1) + c(x, y + 1));
            int32_t &o = p->old[(size_t)(y * p->w + x)];
            o = DampStore(Sub(Signed(s) >> 4, o));
        }
    }
}

}  // namespace

PlainRipple::PlainRipple(int32_t nWidth, int32_t nHeight, bool bWideKernel)
    : w(nWidth), h(nHeight), stride((nWidth * 3 + 3) & ~3), bWide(bWideKernel) {
    cur.assign((size_t)(w * h), 0);
    old.assign((size_t)(w * h), 0);
    src.assign((size_t)(stride * h), 0);
    dst.assign((size_t)(stride * h), 0);
}

void PlainStep(PlainRipple *p) {
    if (p->bWide) {
        StepWide(p);
    } else {
        StepNormal(p);
    }
    p->cur.swap(p->old);
}

void PlainRender(PlainRipple *p) {
    const Map c{p->cur, p->w};
    const int32_t w = p->w, h = p->h, stride = p->stride;
    auto s = [&](int32_t x, int32_t y, int k) -> int32_t {
        return p->src[(size_t)(y * stride + 3 * x + k)];
    };
    for (int32_t y = 1; y < h - 1; ++y) {
        for (int32_t x = 1; x < w - 1; ++x) {
            int32_t sx = Signed(Bits(x) + c(x - 1, y) - c(x + 1, y));
            int32_t sy = Signed(Bits(y) + c(x, y - 1) - c(x, y + 1));
            // The pixel in dst keeps its earlier colour. The outer ring of dst lies outside the
            // loops and is not written either.
            if (sx < 0 || sx > w - 1 || sy < 0 || sy > h - 1) continue;
            bool bBorder = sx == 0 || sx == w - 1 || sy == 0 || sy == h - 1;
            for (int k = 0; k < 3; ++k) {
                int32_t v = s(sx, sy, k);
                // A border sample lacks a neighbour and is copied. The weights add up to 16, so a
                // smoothed value still fits a byte.
                if (!bBorder) {
                    v = (4 * v + 3 * (s(sx - 1, sy, k) + s(sx + 1, sy, k) + s(sx, sy - 1, k) +
                                      s(sx, sy + 1, k))) >>
                        4;
                }
                p->dst[(size_t)(y * stride + 3 * x + k)] = (uint8_t)v;
            }
        }
    }
}
