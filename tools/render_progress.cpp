// The terminal progress bar: one line redrawn in place with a carriage return.
#include "render_progress.h"

#include <unistd.h>

#include <cstdio>

namespace {

const int kBarWidth = 40;
const std::chrono::milliseconds kDelayBeforeShowing(500);
const std::chrono::milliseconds kRedrawPeriod(100);

void Draw(unsigned nDone, unsigned nTotal) {
    // The product is taken in 64 bits so a large nDone cannot overflow it, and a zero total
    // divides by 1. For 30 of 120 frames, 10 of the 40 cells are filled.
    int nFilled = (int)((unsigned long long)nDone * kBarWidth / (nTotal ? nTotal : 1));
    char szBar[kBarWidth + 1];
    for (int i = 0; i < kBarWidth; ++i) szBar[i] = i < nFilled ? '#' : '.';
    szBar[kBarWidth] = '\0';
    std::fprintf(stderr, "\rpelluna-render [%s] %u/%u frames", szBar, nDone, nTotal);
    std::fflush(stderr);
}

}  // namespace

void ProgressBegin(RenderProgress *pProgress, unsigned nTotal) {
    pProgress->bTerminal = isatty(STDERR_FILENO) != 0;
    pProgress->bShown = false;
    pProgress->nTotal = nTotal;
    pProgress->tStart = std::chrono::steady_clock::now();
    pProgress->tLastDraw = pProgress->tStart;
}

void ProgressUpdate(RenderProgress *pProgress, unsigned nDone) {
    if (!pProgress->bTerminal) return;
    auto tNow = std::chrono::steady_clock::now();
    if (tNow - pProgress->tStart < kDelayBeforeShowing) return;
    // The first draw waits only for the start delay; later ones are spaced out. An update that
    // comes too soon is dropped, so the final count may never be drawn.
    if (pProgress->bShown && tNow - pProgress->tLastDraw < kRedrawPeriod) return;
    pProgress->bShown = true;
    pProgress->tLastDraw = tNow;
    Draw(nDone, pProgress->nTotal);
}

void ProgressEnd(RenderProgress *pProgress) {
    if (!pProgress->bShown) return;
    // Overwrites 80 columns with spaces. The fixed text and bar take 66, leaving room for 14
    // digits across the two counts.
    std::fprintf(stderr, "\r%*s\r", kBarWidth + 40, "");
    std::fflush(stderr);
    pProgress->bShown = false;
}
