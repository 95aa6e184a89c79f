// A progress bar on standard error, only when that is a terminal and the
// render takes long enough to want one. It never touches the output files.
#ifndef PELLUNA_TOOLS_RENDER_PROGRESS_H
#define PELLUNA_TOOLS_RENDER_PROGRESS_H

#include <chrono>

// State of the bar.
struct RenderProgress {
    bool bTerminal = false;  // standard error is a terminal
    bool bShown = false;     // the bar has been drawn at least once
    unsigned nTotal = 0;     // frames to come
    std::chrono::steady_clock::time_point tStart, tLastDraw;
};

// Starts counting nTotal frames.
void ProgressBegin(RenderProgress *pProgress, unsigned nTotal);
// nDone frames are finished; redraws at most ten times a second, and only
// once the render has run for half a second.
void ProgressUpdate(RenderProgress *pProgress, unsigned nDone);
// Clears the bar's line if it was drawn.
void ProgressEnd(RenderProgress *pProgress);

#endif  // PELLUNA_TOOLS_RENDER_PROGRESS_H
