// SPDX-License-Identifier: MIT
// Where rendered frames go: the writer of the output's kind (one PNG, a
// directory of PNGs, an animation or a video), set up from the command
// line. Frames arrive one at a time.
#ifndef PELLUNA_RENDER_RENDER_OUTPUT_H
#define PELLUNA_RENDER_RENDER_OUTPUT_H

#include <cstdint>
#include <string>

#include "output_writer.h"
#include "render_args.h"

// One output being written.
struct RenderOutput {
    std::string sPath;
    OutputSettings settings;
    const OutputKindInfo *pInfo = nullptr;
    const OutputWriter *pWriter = nullptr;
    OutputState *pState = nullptr;  // the writer's, until finished or abandoned
};

// Prepares the output the arguments ask for: creates the temporary file
// (or the frame directory) so an unwritable place fails before the run.
bool OutputBegin(const RenderArgs &args, RenderOutput *pOut, std::string *pError);

// Whether the output needs every frame, or only the last one.
bool OutputWantsEveryFrame(const RenderOutput *pOut);

// Takes the frame shown after tick nTick (0..nLastTick, in order): w x h
// pixels of 24-bit BGR rows top-down, nStride bytes apart. A frame the
// output does not want may come as null.
bool OutputFrame(RenderOutput *pOut, unsigned nTick, int w, int h, const uint8_t *pBgr, int nStride,
                 std::string *pError);

// Completes the output and moves it under its name; a frame directory
// loses the frame files of an earlier run beyond the last tick.
bool OutputFinish(RenderOutput *pOut, std::string *pError);

// The bytes written under the name (a folder: its frame files) and the
// frames they hold, once finished.
uint64_t OutputBytes(const RenderOutput *pOut);
unsigned OutputFrameCount(const RenderOutput *pOut);

// Drops everything unfinished; nothing partial stays under the asked name.
void OutputAbandon(RenderOutput *pOut);

#endif  // PELLUNA_RENDER_RENDER_OUTPUT_H
