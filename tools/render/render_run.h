// SPDX-License-Identifier: MIT
// Driving the demonstration's own WinMain and window procedure on the
// headless back end: scripted input between ticks of the virtual clock, and
// every frame the window shows handed to the caller.
#ifndef PELLUNA_RENDER_RENDER_RUN_H
#define PELLUNA_RENDER_RENDER_RUN_H

#include <cstdint>
#include <string>

#include "picture_load.h"
#include "render_args.h"

// Called after start-up (nTick 0) and after every tick. pBgr holds the frame
// the window shows, w x h pixels of 24-bit BGR rows top-down, nStride bytes
// apart, for every tick or, if only the last frame was asked for, for the
// last tick alone (null before it). Returning false (with a reason) ends
// the run.
typedef bool (*RENDER_FRAME_FN)(void *pUser, unsigned nTick, int w, int h, const uint8_t *pBgr,
                                int nStride, std::string *pError);

// Input a caller delivers itself on the run's thread: the generator state
// the run starts from, and a call after start-up (nTick 0) and after every
// tick, once the frame is taken and before the events of args.
struct RenderInput {
    uint32_t uRandom;
    void (*pfnAfterTick)(void *pUser, unsigned nTick);
    void *pUser;
};

// Runs WinMain once on a fresh thread (so the per-thread random generator
// starts from its first value), with pPicture standing in for the embedded
// picture unless it is null, the shell settings of args (kernel, start
// mode, drops), the events of args (and pInput, if given). Calls pfnFrame for ticks 0..args.nTicks,
// then closes the window. True when every frame was delivered and WinMain returned 0.
bool RenderRun(const RenderArgs &args, const Picture *pPicture, bool bEveryFrame,
               RENDER_FRAME_FN pfnFrame, void *pUser, std::string *pError,
               const RenderInput *pInput = nullptr);

#endif  // PELLUNA_RENDER_RENDER_RUN_H
