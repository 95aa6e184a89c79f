// The kinds of output pelluna-render writes, one row each, by the ending of
// the path: the parser classifies --out by it, and the output files find
// the temporaries of killed runs by it.
#ifndef PELLUNA_OUTPUT_OUTPUT_KINDS_H
#define PELLUNA_OUTPUT_OUTPUT_KINDS_H

#include <string>

// What the output path asks for.
enum RenderOutKind { OUT_PNG, OUT_FRAMES, OUT_GIF, OUT_WEBP, OUT_MP4, OUT_WEBM };

// The kind a path asks for by its ending (any case); false for none. A
// bare "/" is a frame folder; a file ending needs a name before it.
bool OutputKindOf(const std::string &sPath, RenderOutKind *pKind);

// Whether the kind is a folder of files rather than one file.
bool OutputKindIsFolder(RenderOutKind kind);

// The endings for a message: ".png, .gif, .webp, .mp4, .webm or /".
std::string OutputKindEndings(void);

#endif  // PELLUNA_OUTPUT_OUTPUT_KINDS_H
