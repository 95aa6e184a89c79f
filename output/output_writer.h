// SPDX-License-Identifier: MIT
// The one writer interface: every kind of output has one writer record, in
// a file of its own, writer_NAME.cpp, named by its row of output_kinds.def
// (rows may share a writer: it reads the kind from its settings). Frames
// arrive one at a time, in order; a writer that holds a file writes it on
// a temporary beside the name and moves it there when it finishes.
#ifndef PELLUNA_OUTPUT_OUTPUT_WRITER_H
#define PELLUNA_OUTPUT_OUTPUT_WRITER_H

#include <cstdint>
#include <string>

#include "output_kinds.h"

// What an output is asked for.
struct OutputSettings {
    RenderOutKind kind = OUT_PNG;
    std::string sPath;
    unsigned nLastTick = 0;     // the frame of this tick ends the output
    int nQuality = -1;          // lossy quality 0..100, or -1 for the default
    unsigned nThreads = 1;      // frames or parts of them encoded at once
    std::string sCodec;         // a video's codec
    unsigned nBitrateKbps = 0;  // a video's bit rate, or 0
};

// Milliseconds per frame: the demonstration's timer period.
const int kFramePeriodMs = 30;

// A writer's own state; each writer reaches its record through OutputOf.
struct OutputState;

template <typename T>
T *OutputOf(OutputState *p) {
    return reinterpret_cast<T *>(p);
}
template <typename T>
OutputState *AsOutputState(T *p) {
    return reinterpret_cast<OutputState *>(p);
}

// One writer. The functions return false (or null) with the whole message.
struct OutputWriter {
    // Prepares the output before the run (the temporary file, or the
    // folder), so that an unwritable place fails before anything renders.
    OutputState *(*pfnBegin)(const OutputSettings &settings, std::string *pError);
    // Takes frame nTick: w x h pixels of 24-bit BGR rows, nStride apart.
    bool (*pfnFrame)(OutputState *pState, unsigned nTick, int w, int h, const uint8_t *pBgr,
                     int nStride, std::string *pError);
    // Completes the output under its name and frees the state.
    bool (*pfnFinish)(OutputState *pState, std::string *pError);
    // Frees the state; nothing partial stays under the name. Null is harmless.
    void (*pfnAbandon)(OutputState *pState);
};

// The writer of a kind (every kind has one).
const OutputWriter *FindOutputWriter(RenderOutKind kind);

#endif  // PELLUNA_OUTPUT_OUTPUT_WRITER_H
