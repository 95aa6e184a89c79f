// SPDX-License-Identifier: MIT
// Runs the demonstration's own WinMain on the headless platform, one fresh
// thread and one fresh screen per run, driven step by step from the idle hook.
#ifndef PELLUNA_TESTS_APP_SHELL_RUN_H
#define PELLUNA_TESTS_APP_SHELL_RUN_H

#include <functional>
#include <vector>

#include "pelluna/headless.h"
#include "shell.h"

// One step of a run: gets the newest live window (NULL if none).
typedef std::function<void(HWND hwnd)> ShellStep;

// What is alive on the platform at one moment.
typedef struct tagLIVE_COUNTS {
    unsigned nGdi;     // DCs and bitmaps
    unsigned nHeap;    // heap blocks
    unsigned nTimers;  // timers
} LIVE_COUNTS;

typedef struct tagSHELL_RUN {
    int cxScreen = 1024;  // screen size, pixels
    int cyScreen = 768;
    std::function<void()> setup;   // after the reset, before WinMain (plans, resources)
    std::vector<ShellStep> steps;  // step i runs when the loop runs dry for the i-th time
    std::function<void()> finish;  // on the same thread, right after WinMain returned
    // Filled in by RunShell.
    int nExitCode = -1;       // WinMain's result
    size_t nStepsRun = 0;     // steps that ran
    bool bStalled = false;    // the loop kept idling after the last step; the run was cut off
    LIVE_COUNTS before = {};  // just before WinMain
    LIVE_COUNTS after = {};   // just after WinMain returned
} SHELL_RUN;

LIVE_COUNTS CountLive(void);

// Resets the platform and g_Ripple, runs WinMain to its end on a new thread.
void RunShell(SHELL_RUN *pRun);

// Steps that end a run the ways a user can.
ShellStep PressKey(UINT vk, BOOL bAlt = FALSE);
ShellStep PostClose(void);
// A step that does nothing: the clock moves on to the next tick.
ShellStep WaitTick(void);

// app/vesk.bmp read straight from the file: 24-bit BGR rows, top row first.
typedef struct tagPICTURE {
    int w = 0;
    int h = 0;
    int nStride = 0;        // bytes per row
    std::vector<BYTE> bgr;  // nStride * h bytes
} PICTURE;
PICTURE LoadVeskFile(void);

// Client pixels of hwnd as 24-bit BGR rows, top down, nStride apart.
std::vector<BYTE> ReadClient(HWND hwnd, int h, int nStride);

#endif  // PELLUNA_TESTS_APP_SHELL_RUN_H
