// SPDX-License-Identifier: MIT
// The kinds of output pelluna-render writes, one row each of
// output_kinds.def, keyed by the ending of the path: the parser classifies
// --out by it, takes each container's codecs and --quality's reach from it
// and shows its help, the program checks a picture against its limits, the
// writers (output_writer.h) are found by its kind, and the output files
// find the temporaries of killed runs by it.
#ifndef PELLUNA_OUTPUT_OUTPUT_KINDS_H
#define PELLUNA_OUTPUT_OUTPUT_KINDS_H

#include <cstddef>
#include <string>

// What the output path asks for: a value per row, in the table's order.
enum RenderOutKind {
#define OUTPUT_KIND(kind, ...) kind,
#include "output_kinds.def"
#undef OUTPUT_KIND
};

// One kind of output.
struct OutputKindInfo {
    const char *pszEnding;  // ".png"; "/" for the frame folder
    RenderOutKind kind;
    const char *pszName;        // the format, as a message names it
    bool bFolder;               // a folder of files rather than one file
    bool bEveryFrame;           // every frame, or only the last one
    int nMaxSide;               // pixels on a side; 0: the codec decides
    int nMaxPixels;             // pixels in all; 0 for no limit beyond the sides
    bool bQuality;              // --quality applies
    const char *apszCodecs[2];  // a video container's codecs, its default first
};

// Every row, in the table's order (the order of the help).
const OutputKindInfo *OutputKindRows(size_t *pnRows);

// The row of a kind (every kind has one).
const OutputKindInfo *OutputKindInfoOf(RenderOutKind kind);

// The kind a path asks for by its ending (any case); false for none. A
// bare "/" is a frame folder; a file ending needs a name before it.
bool OutputKindOf(const std::string &sPath, RenderOutKind *pKind);

// Whether the kind is a folder of files rather than one file.
bool OutputKindIsFolder(RenderOutKind kind);

// The endings for a message: ".png, .gif, .webp, .mp4, .webm or /", the
// files' in the table's order, then the folder's.
std::string OutputKindEndings(void);

// The endings of the rows that pass the test, for a message about an
// option: ".webp, .mp4 and .webm".
std::string OutputKindEndingsWhere(bool (*pfnTest)(const OutputKindInfo &row));

// Whether --quality applies; whether it is a video container (with codecs).
bool OutputKindTakesQuality(const OutputKindInfo &row);
bool OutputKindIsVideo(const OutputKindInfo &row);

// --out's help lines, every row's in the table's order.
extern const char kOutputKindsHelp[];

#endif  // PELLUNA_OUTPUT_OUTPUT_KINDS_H
