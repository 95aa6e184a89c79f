// SPDX-License-Identifier: MIT
// Colour quantisation for indexed animations: the distinct colours of a
// picture with their counts, and a palette of at most 256 entries for them.
// Deterministic: the same colours and counts give the same palette.
#ifndef PELLUNA_OUTPUT_COLOUR_QUANTISE_H
#define PELLUNA_OUTPUT_COLOUR_QUANTISE_H

#include <cstddef>
#include <cstdint>
#include <vector>

// A colour as 0xRRGGBB.
typedef uint32_t Colour;

inline Colour PackColour(const uint8_t *pRgb) {
    return (Colour)pRgb[0] << 16 | (Colour)pRgb[1] << 8 | pRgb[2];
}

// One distinct colour and how many pixels show it.
struct ColourCount {
    Colour colour;
    uint32_t nCount;
};

// The distinct colours of nPixels packed RGB pixels, ascending by colour.
std::vector<ColourCount> CountColours(const uint8_t *pRgb, size_t nPixels);

// At most nMax (1..256) colours for the counted ones. With no more distinct
// colours than nMax the palette is exactly those colours, ascending. Otherwise
// boxes of colours are split where the split removes the most squared error
// (counts as weights) until there are nMax, then refined by weighted k-means
// in RGB, which is the error the eye and PSNR both see without dithering.
std::vector<Colour> BuildPalette(const std::vector<ColourCount> &colours, int nMax);

// Nearest-entry search over a palette: entries ordered by green, searched
// outward from the query's green until no closer entry can follow.
struct PaletteSearch {
    std::vector<Colour> byGreen;  // the entries, ascending by green
    std::vector<int> indices;     // palette index of each of byGreen
};

// Prepares the search over palette, which must not be empty.
void PaletteSearchInit(PaletteSearch *pSearch, const std::vector<Colour> &palette);
// The index of the entry nearest to colour in squared RGB distance; the
// lowest index among equally near ones.
int PaletteSearchNearest(const PaletteSearch &search, Colour colour);

#endif  // PELLUNA_OUTPUT_COLOUR_QUANTISE_H
