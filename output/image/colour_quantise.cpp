// SPDX-License-Identifier: MIT
// Palette building: greedy variance splits, then weighted k-means.
//
// The splits run on the distinct colours themselves when there are few
// enough, otherwise on cells of 5 bits a channel (each at the mean of its
// colours); k-means then runs on the exact colours, which moves every
// boundary to where the nearest-colour mapping will put it.
#include "colour_quantise.h"

#include <algorithm>
#include <cmath>

namespace {

// Splits beyond this many distinct colours work on 32768 cells instead.
const size_t kMostPointsToSplit = 32768;
const int kMostRefinements = 12;
const int kExactRefinements = 3;  // after the rounds on cells

inline int Red(Colour c) { return (int)(c >> 16 & 255); }
inline int Green(Colour c) { return (int)(c >> 8 & 255); }
inline int Blue(Colour c) { return (int)(c & 255); }

// A weighted point of colour space: a distinct colour or a cell's mean.
struct Point {
    double v[3];
    double w;
    uint32_t nId;  // tie-break, so sorting is a total order
};

// Weighted sums over a run of points.
struct Moments {
    double w = 0, s[3] = {0, 0, 0};
    void Add(const Point &p) {
        w += p.w;
        for (int k = 0; k < 3; ++k) s[k] += p.w * p.v[k];
    }
    // |sum|^2 / weight: the part of the squared error a split can remove.
    double Explained() const { return w > 0 ? (s[0] * s[0] + s[1] * s[1] + s[2] * s[2]) / w : 0; }
};

// Points [nBegin, nEnd) and their squared error about their mean.
struct Box {
    size_t nBegin, nEnd;
    double dError;
};

double BoxError(const std::vector<Point> &points, size_t nBegin, size_t nEnd) {
    Moments m;
    double dSquares = 0;
    for (size_t i = nBegin; i < nEnd; ++i) {
        const Point &p = points[i];
        m.Add(p);
        dSquares += p.w * (p.v[0] * p.v[0] + p.v[1] * p.v[1] + p.v[2] * p.v[2]);
    }
    return std::max(0.0, dSquares - m.Explained());
}

void SortBy(std::vector<Point> *pPoints, const Box &box, int nAxis) {
    std::sort(pPoints->begin() + (ptrdiff_t)box.nBegin, pPoints->begin() + (ptrdiff_t)box.nEnd,
              [nAxis](const Point &a, const Point &b) {
                  return a.v[nAxis] != b.v[nAxis] ? a.v[nAxis] < b.v[nAxis] : a.nId < b.nId;
              });
}

// The split of box (it holds two points or more) that removes the most
// error: the axis and the first point of the upper part.
void BestSplit(std::vector<Point> *pPoints, const Box &box, int *pAxis, size_t *pAt) {
    double dBest = -1;
    Moments total;
    for (size_t i = box.nBegin; i < box.nEnd; ++i) total.Add((*pPoints)[i]);
    for (int nAxis = 0; nAxis < 3; ++nAxis) {
        SortBy(pPoints, box, nAxis);
        Moments lower;
        for (size_t i = box.nBegin; i + 1 < box.nEnd; ++i) {
            lower.Add((*pPoints)[i]);
            Moments upper;
            upper.w = total.w - lower.w;
            for (int k = 0; k < 3; ++k) upper.s[k] = total.s[k] - lower.s[k];
            double d = lower.Explained() + upper.Explained();
            if (d > dBest) {
                dBest = d;
                *pAxis = nAxis;
                *pAt = i + 1;
            }
        }
    }
}

// The weighted points the splits work on.
std::vector<Point> SplitPoints(const std::vector<ColourCount> &colours) {
    std::vector<Point> points;
    if (colours.size() <= kMostPointsToSplit) {
        for (const ColourCount &c : colours) {
            Point p = {{(double)Red(c.colour), (double)Green(c.colour), (double)Blue(c.colour)},
                       (double)c.nCount,
                       (uint32_t)points.size()};
            points.push_back(p);
        }
        return points;
    }
    std::vector<Moments> cells(32768);
    for (const ColourCount &c : colours) {
        Point p = {{(double)Red(c.colour), (double)Green(c.colour), (double)Blue(c.colour)},
                   (double)c.nCount,
                   0};
        cells[(c.colour >> 9 & 0x7C00) | (c.colour >> 6 & 0x3E0) | (c.colour >> 3 & 0x1F)].Add(p);
    }
    for (const Moments &m : cells) {
        if (m.w == 0) continue;
        Point p = {{m.s[0] / m.w, m.s[1] / m.w, m.s[2] / m.w}, m.w, (uint32_t)points.size()};
        points.push_back(p);
    }
    return points;
}

// Boxes of points split greedily, the worst box first, until there are
// nMax or no box holds two points.
std::vector<Box> SplitBoxes(std::vector<Point> *pPoints, int nMax) {
    std::vector<Box> boxes = {{0, pPoints->size(), BoxError(*pPoints, 0, pPoints->size())}};
    while ((int)boxes.size() < nMax) {
        int iWorst = -1;
        for (int i = 0; i < (int)boxes.size(); ++i) {
            const Box &box = boxes[(size_t)i];
            if (box.nEnd - box.nBegin < 2 || box.dError <= 0) continue;
            if (iWorst < 0 || box.dError > boxes[(size_t)iWorst].dError) iWorst = i;
        }
        if (iWorst < 0) break;
        Box box = boxes[(size_t)iWorst];
        int nAxis = 0;
        size_t nAt = box.nBegin + 1;
        BestSplit(pPoints, box, &nAxis, &nAt);
        SortBy(pPoints, box, nAxis);
        boxes[(size_t)iWorst] = {box.nBegin, nAt, BoxError(*pPoints, box.nBegin, nAt)};
        boxes.push_back({nAt, box.nEnd, BoxError(*pPoints, nAt, box.nEnd)});
    }
    return boxes;
}

Colour Rounded(const double *pv) {
    Colour c = 0;
    for (int k = 0; k < 3; ++k) {
        long n = std::lround(pv[k]);
        c = c << 8 | (Colour)std::min(255L, std::max(0L, n));
    }
    return c;
}

Colour BoxMean(const std::vector<Point> &points, const Box &box) {
    Moments m;
    for (size_t i = box.nBegin; i < box.nEnd; ++i) m.Add(points[i]);
    double v[3] = {m.s[0] / m.w, m.s[1] / m.w, m.s[2] / m.w};
    return Rounded(v);
}

Point ToPoint(const ColourCount &c) {
    return {{(double)Red(c.colour), (double)Green(c.colour), (double)Blue(c.colour)},
            (double)c.nCount,
            0};
}
Point ToPoint(const Point &p) { return p; }

// Lloyd's iterations, at most nRounds: each entry moves to the weighted
// mean of the points nearest to it, until no point changes its entry. An
// entry that wins no point stays where it is.
template <typename T>
void Refine(const std::vector<T> &items, int nRounds, std::vector<Colour> *pPalette) {
    std::vector<int> owner(items.size(), -1);
    for (int nRound = 0; nRound < nRounds; ++nRound) {
        PaletteSearch search;
        PaletteSearchInit(&search, *pPalette);
        std::vector<Moments> sums(pPalette->size());
        size_t nMoved = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            Point p = ToPoint(items[i]);
            int j = PaletteSearchNearest(search, Rounded(p.v));
            nMoved += owner[i] != j;
            owner[i] = j;
            sums[(size_t)j].Add(p);
        }
        if (nMoved == 0) break;
        for (size_t j = 0; j < sums.size(); ++j) {
            const Moments &m = sums[j];
            if (m.w == 0) continue;
            double v[3] = {m.s[0] / m.w, m.s[1] / m.w, m.s[2] / m.w};
            (*pPalette)[j] = Rounded(v);
        }
    }
}

inline int Distance(Colour a, Colour b) {
    int dr = Red(a) - Red(b), dg = Green(a) - Green(b), db = Blue(a) - Blue(b);
    return dr * dr + dg * dg + db * db;
}

}  // namespace

std::vector<ColourCount> CountColours(const uint8_t *pRgb, size_t nPixels) {
    std::vector<Colour> all(nPixels);
    for (size_t i = 0; i < nPixels; ++i) all[i] = PackColour(pRgb + 3 * i);
    std::sort(all.begin(), all.end());
    std::vector<ColourCount> counts;
    for (size_t i = 0; i < nPixels;) {
        size_t j = i;
        while (j < nPixels && all[j] == all[i]) ++j;
        counts.push_back({all[i], (uint32_t)(j - i)});
        i = j;
    }
    return counts;
}

std::vector<Colour> BuildPalette(const std::vector<ColourCount> &colours, int nMax) {
    std::vector<Colour> palette;
    if (colours.size() <= (size_t)nMax) {
        for (const ColourCount &c : colours) palette.push_back(c.colour);
        std::sort(palette.begin(), palette.end());
        return palette;
    }
    std::vector<Point> points = SplitPoints(colours);
    for (const Box &box : SplitBoxes(&points, nMax)) palette.push_back(BoxMean(points, box));
    // Many colours: most rounds on the cells, the last ones on the colours.
    bool bCells = points.size() < colours.size();
    if (bCells) Refine(points, kMostRefinements, &palette);
    Refine(colours, bCells ? kExactRefinements : kMostRefinements, &palette);
    return palette;
}

void PaletteSearchInit(PaletteSearch *pSearch, const std::vector<Colour> &palette) {
    std::vector<int> order(palette.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = (int)i;
    std::sort(order.begin(), order.end(), [&palette](int a, int b) {
        int ga = Green(palette[(size_t)a]), gb = Green(palette[(size_t)b]);
        return ga != gb ? ga < gb : a < b;
    });
    pSearch->byGreen.clear();
    pSearch->indices = order;
    for (int i : order) pSearch->byGreen.push_back(palette[(size_t)i]);
}

int PaletteSearchNearest(const PaletteSearch &search, Colour colour) {
    const std::vector<Colour> &entries = search.byGreen;
    int g = Green(colour);
    size_t nUp = (size_t)(std::lower_bound(entries.begin(), entries.end(), colour,
                                           [](Colour e, Colour c) { return Green(e) < Green(c); }) -
                          entries.begin());
    size_t nDown = nUp;  // entries below nDown are still to look at
    int nBest = -1, nBestDistance = 0;
    auto consider = [&](size_t i) {
        int d = Distance(entries[i], colour);
        int nIndex = search.indices[i];
        if (nBest < 0 || d < nBestDistance || (d == nBestDistance && nIndex < nBest)) {
            nBest = nIndex;
            nBestDistance = d;
        }
    };
    while (nUp < entries.size() || nDown > 0) {
        bool bUp = nUp < entries.size();
        bool bDown = nDown > 0;
        // An exhausted side stands 512 away: 512^2 is beyond any distance.
        int dgUp = bUp ? Green(entries[nUp]) - g : 512;
        int dgDown = bDown ? g - Green(entries[nDown - 1]) : 512;
        // Equal distance is still looked at: a lower index may win the tie.
        if (nBest >= 0 && dgUp * dgUp > nBestDistance && dgDown * dgDown > nBestDistance) break;
        if (dgUp <= dgDown) {
            consider(nUp++);
        } else {
            consider(--nDown);
        }
    }
    return nBest;
}
