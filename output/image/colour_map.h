// SPDX-License-Identifier: MIT
// One colour -> palette index map for a whole animation: every colour gets
// the nearest palette entry once, and keeps that index from then on.
#ifndef PELLUNA_OUTPUT_COLOUR_MAP_H
#define PELLUNA_OUTPUT_COLOUR_MAP_H

#include <cstdint>
#include <vector>

#include "colour_quantise.h"

// An open-addressing hash table of the colours seen so far.
struct ColourMap {
    PaletteSearch search;
    std::vector<uint32_t> keys;   // colour, or kNoColour where free
    std::vector<uint8_t> values;  // the colour's palette index
    size_t nUsed = 0;
};

// Maps the known colours (typically all an animation will show) at once;
// any other colour is looked up the first time it comes. The palette holds
// 1..256 entries.
void ColourMapInit(ColourMap *pMap, const std::vector<Colour> &palette,
                   const std::vector<ColourCount> &known);

// The palette index of colour.
uint8_t ColourMapIndex(ColourMap *pMap, Colour colour);

#endif  // PELLUNA_OUTPUT_COLOUR_MAP_H
