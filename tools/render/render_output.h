// Where rendered frames go: one PNG, a directory of PNGs, or an animation.
// Frames arrive one at a time; a frame folder holds a few in flight while
// workers encode them, every other output one at most.
#ifndef PELLUNA_RENDER_RENDER_OUTPUT_H
#define PELLUNA_RENDER_RENDER_OUTPUT_H

#include <cstdint>
#include <string>
#include <vector>

#include "frame_folder.h"
#include "image_write.h"
#include "output_file.h"
#include "render_args.h"
#include "video_output.h"

// Milliseconds per frame: the demonstration's timer period.
const int kFramePeriodMs = 30;
// GIF delays count centiseconds; 30 ms becomes 3.
const int kGifDelayCs = 3;

// One output being written.
struct RenderOutput {
    RenderOutKind kind = OUT_PNG;
    std::string sPath;
    unsigned nLastTick = 0;          // the frame of this tick ends the output
    int nQuality = -1;               // lossy WebP quality, or -1
    unsigned nThreads = 1;           // WebP or frame files encoded at once
    OutputFile file;                 // PNG, GIF or WebP under construction
    GifWriter *pGif = nullptr;       // owned; started by the first frame
    WebpWriter *pWebp = nullptr;     // owned; started by the first frame
    VideoOutput *pVideo = nullptr;   // owned; started by the first frame
    FrameFolder *pFrames = nullptr;  // owned; made by OutputBegin
    std::string sCodec;              // the video codec
    unsigned nBitrateKbps = 0;       // video bit rate, or 0
    std::vector<uint8_t> rgb;        // the frame being written, packed RGB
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
