// SPDX-License-Identifier: MIT
#include "colour_map.h"

namespace {

const uint32_t kNoColour = 0xFFFFFFFFu;  // above every 24-bit colour

// The product wraps at 32 bits; the mask acts as a modulus only because the table size is a power
// of two.
size_t Slot(const ColourMap &map, Colour colour) {
    return (size_t)(colour * 2654435761u) & (map.keys.size() - 1);
}

// Probes linearly from the colour's slot. The colour must not be in the table yet, and a slot must
// be free, or the loop never ends.
void Insert(ColourMap *pMap, Colour colour, uint8_t nIndex) {
    size_t i = Slot(*pMap, colour);
    while (pMap->keys[i] != kNoColour) i = (i + 1) & (pMap->keys.size() - 1);
    pMap->keys[i] = colour;
    pMap->values[i] = nIndex;
    ++pMap->nUsed;
}

// Room for nColours at most half full.
void Reserve(ColourMap *pMap, size_t nColours) {
    // Doubling from 64 keeps the size a power of two: 33 colours want 66 slots and get 128.
    size_t nSize = 64;
    while (nSize < 2 * nColours) nSize *= 2;
    if (nSize <= pMap->keys.size()) return;
    std::vector<uint32_t> keys(nSize, kNoColour);
    std::vector<uint8_t> values(nSize);
    keys.swap(pMap->keys);
    values.swap(pMap->values);
    pMap->nUsed = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] != kNoColour) Insert(pMap, keys[i], values[i]);
    }
}

}  // namespace

void ColourMapInit(ColourMap *pMap, const std::vector<Colour> &palette,
                   const std::vector<ColourCount> &known) {
    PaletteSearchInit(&pMap->search, palette);
    pMap->keys.clear();
    pMap->values.clear();
    pMap->nUsed = 0;
    // The keys are empty here, so even without known colours this allocates 64 slots for lookups
    // to probe.
    Reserve(pMap, known.size());
    for (const ColourCount &c : known) {
        Insert(pMap, c.colour, (uint8_t)PaletteSearchNearest(pMap->search, c.colour));
    }
}

uint8_t ColourMapIndex(ColourMap *pMap, Colour colour) {
    for (size_t i = Slot(*pMap, colour);; i = (i + 1) & (pMap->keys.size() - 1)) {
        if (pMap->keys[i] == colour) return pMap->values[i];
        // Colours are never removed singly, so a free slot proves this one is absent.
        if (pMap->keys[i] == kNoColour) break;
    }
    uint8_t nIndex = (uint8_t)PaletteSearchNearest(pMap->search, colour);
    Reserve(pMap, pMap->nUsed + 1);
    Insert(pMap, colour, nIndex);
    return nIndex;
}
