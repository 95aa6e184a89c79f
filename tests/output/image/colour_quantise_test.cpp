// SPDX-License-Identifier: MIT
// The quantiser of the GIF writer: its palettes, its nearest-entry search
// and the one colour -> index map of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "colour_map.h"
#include "colour_quantise.h"

namespace {

int Distance(Colour a, Colour b) {
    int d = 0;
    for (int nShift = 0; nShift <= 16; nShift += 8) {
        int n = (int)(a >> nShift & 255) - (int)(b >> nShift & 255);
        d += n * n;
    }
    return d;
}

int BruteNearest(const std::vector<Colour> &palette, Colour c) {
    int nBest = 0;
    for (size_t i = 1; i < palette.size(); ++i) {
        if (Distance(palette[i], c) < Distance(palette[(size_t)nBest], c)) nBest = (int)i;
    }
    return nBest;
}

std::vector<uint8_t> Pixels(const std::vector<Colour> &colours) {
    std::vector<uint8_t> rgb;
    for (Colour c : colours) {
        for (int nShift = 16; nShift >= 0; nShift -= 8) rgb.push_back((uint8_t)(c >> nShift));
    }
    return rgb;
}

// PSNR of the colours replaced by their nearest palette entries.
double QuantisedPsnr(const std::vector<ColourCount> &colours, const std::vector<Colour> &palette) {
    PaletteSearch search;
    PaletteSearchInit(&search, palette);
    double dError = 0, dCount = 0;
    for (const ColourCount &c : colours) {
        Colour q = palette[(size_t)PaletteSearchNearest(search, c.colour)];
        dError += (double)Distance(q, c.colour) * c.nCount;
        dCount += 3.0 * c.nCount;
    }
    return dError == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * dCount / dError);
}

uint32_t g_nSeed = 12345;
uint32_t Random() {
    g_nSeed = g_nSeed * 1664525u + 1013904223u;
    return g_nSeed >> 8;
}

TEST(ColourQuantise, CountsDistinctColoursInOrder) {
    std::vector<uint8_t> rgb = Pixels({0x102030, 0x000001, 0x102030, 0xFFFFFF, 0x102030});
    std::vector<ColourCount> counts = CountColours(rgb.data(), 5);
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[0].colour, 0x000001u);
    EXPECT_EQ(counts[1].colour, 0x102030u);
    EXPECT_EQ(counts[1].nCount, 3u);
    EXPECT_EQ(counts[2].colour, 0xFFFFFFu);
}

// Up to the palette's size every colour is kept exactly.
TEST(ColourQuantise, FewColoursAreKeptExactly) {
    for (size_t nColours : {1u, 2u, 255u, 256u}) {
        SCOPED_TRACE(nColours);
        std::vector<ColourCount> colours;
        for (size_t i = 0; i < nColours; ++i) {
            colours.push_back({(Colour)(i * 0x010203u + (i & 1) * 0x800000u), 1 + (uint32_t)i});
        }
        std::sort(colours.begin(), colours.end(),
                  [](const ColourCount &a, const ColourCount &b) { return a.colour < b.colour; });
        std::vector<Colour> palette = BuildPalette(colours, 256);
        ASSERT_EQ(palette.size(), nColours);
        for (size_t i = 0; i < nColours; ++i) EXPECT_EQ(palette[i], colours[i].colour);
        EXPECT_EQ(QuantisedPsnr(colours, palette), 99);
    }
}

// 200 tight clusters of many colours each, of very different weights: a
// good quantiser gives every cluster an entry, however few its pixels.
TEST(ColourQuantise, EveryClusterGetsAnEntry) {
    std::vector<Colour> centres;
    std::vector<ColourCount> colours;
    for (int i = 0; i < 200; ++i) {
        Colour centre = (Colour)(20 + (i % 6) * 40) << 16 | (Colour)(20 + (i / 6 % 6) * 40) << 8 |
                        (Colour)(20 + (i / 36) * 40);
        centres.push_back(centre);
        for (Colour d : {0x000000u, 0x010000u, 0x000100u, 0x000001u, 0x010101u}) {
            colours.push_back({centre + d, i == 0 ? 100000u : 1u + (uint32_t)i % 7});
        }
    }
    std::sort(colours.begin(), colours.end(),
              [](const ColourCount &a, const ColourCount &b) { return a.colour < b.colour; });
    std::vector<Colour> palette = BuildPalette(colours, 255);
    EXPECT_LE(palette.size(), 255u);
    PaletteSearch search;
    PaletteSearchInit(&search, palette);
    for (const ColourCount &c : colours) {
        Colour q = palette[(size_t)PaletteSearchNearest(search, c.colour)];
        ASSERT_LE(Distance(q, c.colour), 3) << std::hex << c.colour << " -> " << q;
    }
}

// A smooth picture of thousands of colours on nearly a plane of colour
// space: 255 entries tile it about 16 levels apart, so about 36.6 dB is
// the best any palette does.
TEST(ColourQuantise, SmoothPictureQuantisesWell) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) {
            rgb.push_back((uint8_t)(x * 255 / 159));
            rgb.push_back((uint8_t)(y * 2));
            rgb.push_back((uint8_t)(60 + (x + y) / 4 + (Random() & 3)));
        }
    }
    std::vector<ColourCount> colours = CountColours(rgb.data(), 160 * 120);
    ASSERT_GT(colours.size(), 5000u);
    std::vector<Colour> palette = BuildPalette(colours, 255);
    EXPECT_EQ(palette.size(), 255u);
    EXPECT_GT(QuantisedPsnr(colours, palette), 35.5);  // 255 cells of a plane: 36.7
    EXPECT_EQ(BuildPalette(colours, 255), palette);    // the same every time
}

// The pruned search finds what a full scan finds, ties to the lowest index.
TEST(ColourQuantise, SearchFindsTheNearestEntry) {
    for (int nPalette : {1, 2, 17, 255}) {
        std::vector<Colour> palette;
        for (int i = 0; i < nPalette; ++i) palette.push_back(Random() & 0xF0F0F0);
        palette.push_back(palette[0]);  // a duplicate never wins
        PaletteSearch search;
        PaletteSearchInit(&search, palette);
        for (int i = 0; i < 2000; ++i) {
            Colour c = Random() & 0xFFFFFF;
            ASSERT_EQ(PaletteSearchNearest(search, c), BruteNearest(palette, c))
                << nPalette << " " << std::hex << c;
        }
    }
}

// Known colours and colours met later both keep their first index, also
// while the table grows.
TEST(ColourQuantise, MapGivesEachColourOneIndex) {
    std::vector<Colour> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    std::vector<ColourCount> known = {{0x100000, 1}, {0xF01010, 1}};
    ColourMap map;
    ColourMapInit(&map, palette, known);
    EXPECT_EQ(ColourMapIndex(&map, 0x100000), 0);
    EXPECT_EQ(ColourMapIndex(&map, 0xF01010), 1);
    std::vector<Colour> later;
    for (int i = 0; i < 5000; ++i) later.push_back(Random() & 0xFFFFFF);
    std::vector<uint8_t> first;
    for (Colour c : later) first.push_back(ColourMapIndex(&map, c));
    for (size_t i = 0; i < later.size(); ++i) {
        ASSERT_EQ(first[i], BruteNearest(palette, later[i]));
        ASSERT_EQ(ColourMapIndex(&map, later[i]), first[i]);
    }
    EXPECT_EQ(ColourMapIndex(&map, 0x100000), 0);
}

}  // namespace
