// SPDX-License-Identifier: MIT
// A progress bar on standard error, only when that is a terminal and the
// render takes long enough to want one. It never touches the output files.
#ifndef PELLUNA_RENDER_RENDER_PROGRESS_H
#define PELLUNA_RENDER_RENDER_PROGRESS_H

#include <chrono>
#include <string>

// State of the bar.
struct RenderProgress {
    bool bTerminal = false;  // standard error is a terminal
    bool bShown = false;     // the bar has been drawn at least once
    unsigned nTotal = 0;     // ticks to run
    std::chrono::steady_clock::time_point tStart, tLastDraw;
};

// Starts counting nTotal ticks.
void ProgressBegin(RenderProgress *pProgress, unsigned nTotal);
// nDone ticks are finished; redraws at most ten times a second, and only
// once the render has run for half a second.
void ProgressUpdate(RenderProgress *pProgress, unsigned nDone);
// Clears the bar's line if it was drawn.
void ProgressEnd(RenderProgress *pProgress);

// The bar's text after dSeconds for nDone of nTotal ticks: the bar, the
// count, the rate and the time left at that rate.
std::string ProgressLine(unsigned nDone, unsigned nTotal, double dSeconds);

#endif  // PELLUNA_RENDER_RENDER_PROGRESS_H
