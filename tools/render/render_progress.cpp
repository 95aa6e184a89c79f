// SPDX-License-Identifier: MIT
// The terminal progress bar: one line redrawn in place with a carriage return.
#include "render_progress.h"

#include <unistd.h>

#include <cstdio>

namespace {

// Draws the bar on standard error, timed by a steady clock that changes to the system time do not
// disturb. ProgressBegin sets the state the later calls rely on, ProgressUpdate decides whether a
// redraw is due, and ProgressLine builds the text. Without a terminal bShown stays false, so
// ProgressEnd writes nothing either.
const int kBarWidth = 30;
const std::chrono::milliseconds kDelayBeforeShowing(500);
const std::chrono::milliseconds kRedrawPeriod(100);

// "42 s", "3:07" or "1:02:03".
std::string Duration(double dSeconds) {
    // Adding a half makes the cast round to the nearest second: 59.6 becomes 60 and shows as 1:00.
    unsigned long n = (unsigned long)(dSeconds + 0.5);
    char sz[32];
    if (n < 60) {
        std::snprintf(sz, sizeof sz, "%lu s", n);
    } else if (n < 3600) {
        std::snprintf(sz, sizeof sz, "%lu:%02lu", n / 60, n % 60);
    } else {
        // 3723 seconds give 1 hour, 62 % 60 = 2 minutes and 3 seconds: 1:02:03.
        std::snprintf(sz, sizeof sz, "%lu:%02lu:%02lu", n / 3600, n / 60 % 60, n % 60);
    }
    return sz;
}

}  // namespace

std::string ProgressLine(unsigned nDone, unsigned nTotal, double dSeconds) {
    // Widened before the multiplication so that large counts do not overflow, and rounded down: 7
    // of 20 ticks fill 210 / 20 = 10 cells. nDone must not exceed nTotal, or the count of dots
    // below turns negative.
    int nFilled = (int)((unsigned long long)nDone * kBarWidth / (nTotal ? nTotal : 1));
    std::string s = "pelluna-render [" + std::string((size_t)nFilled, '#') +
                    std::string((size_t)(kBarWidth - nFilled), '.') + "] " + std::to_string(nDone) +
                    "/" + std::to_string(nTotal) + " ticks";
    // Without a finished tick or elapsed time there is no rate to divide by.
    if (nDone == 0 || dSeconds <= 0) return s;
    double dRate = nDone / dSeconds;
    char sz[64];
    std::snprintf(sz, sizeof sz, ", %.*f ticks/s", dRate < 10 ? 1 : 0, dRate);
    // 50 of 200 ticks in 10 seconds make 5 ticks/s, so the other 150 need 30 s.
    return s + sz + ", " + Duration((nTotal - nDone) / dRate) + " left";
}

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
    if (pProgress->bShown && tNow - pProgress->tLastDraw < kRedrawPeriod) return;
    pProgress->bShown = true;
    pProgress->tLastDraw = tNow;
    double dSeconds = std::chrono::duration<double>(tNow - pProgress->tStart).count();
    // Cleared to the end of the line: the text can grow shorter.
    std::fprintf(stderr, "\r%s\033[K", ProgressLine(nDone, pProgress->nTotal, dSeconds).c_str());
    std::fflush(stderr);
}

void ProgressEnd(RenderProgress *pProgress) {
    if (!pProgress->bShown) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    pProgress->bShown = false;
}
