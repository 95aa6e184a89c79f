// SPDX-License-Identifier: MIT
// pelluna-render --script: a recording made by the web module (the format
// is docs/script.md), read and checked whole, and replayed into the run:
// the generator state the surface started from, then each input after the
// tick it came after, straight into the engine as the module gave it.
#ifndef PELLUNA_RENDER_RENDER_SCRIPT_H
#define PELLUNA_RENDER_RENDER_SCRIPT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "picture_load.h"
#include "render_run.h"

// The newest script version this reader knows.
const int kScriptVersion = 1;
// Most bytes a script file may hold: its pictures come as base64 PNG.
const int64_t kScriptMaxFileBytes = int64_t(512) << 20;

enum ScriptEventKind { SCRIPT_DROP, SCRIPT_MODE, SCRIPT_PAUSE, SCRIPT_PLAY };

// One input, after tick nTick.
struct ScriptEvent {
    unsigned nTick = 0;
    ScriptEventKind kind = SCRIPT_DROP;
    int x = 0;  // drop: cell, size and strength, any int32
    int y = 0;
    int nSize = 0;
    int nStrength = 0;
    int nMode = 0;  // mode: AUTO_*
};

// What a mode change sets, by AUTO_*.
struct ScriptPreset {
    int nRate = 0;
    int nSize = 0;
    int nStrength = 0;
};

// One surface: from its picture and generator state, ticks 0..nTicks.
struct ScriptSurface {
    bool bWide = false;
    uint32_t uRandom = 1;
    unsigned nTicks = 0;
    ScriptPreset presets[4];
    Picture picture;      // its pixels for the last surface only
    std::string sSha256;  // of the picture's cells, lowercase hex
    std::vector<ScriptEvent> events;
};

struct RenderScript {
    bool bTruncated = false;
    std::vector<ScriptSurface> surfaces;  // at least one
};

// Reads a whole script image, every surface checked. False with a one-line
// reason: not JSON, not a script, a newer version, or a damaged part (named).
bool ParseRenderScript(const uint8_t *pData, size_t cbData, RenderScript *pScript,
                       std::string *pError);

// Reads the file; the reasons name it.
bool LoadRenderScript(const std::string &sPath, RenderScript *pScript, std::string *pError);

// SHA-256 of a picture's cells as RGB bytes, row after row, lowercase hex.
std::string PictureSha256(const Picture &picture);

// The replay's state while a run goes on.
struct ScriptReplay {
    const ScriptSurface *pSurface = nullptr;
    size_t nNext = 0;  // first event not yet delivered
};

// The run's input for surface (which must outlive the run): its generator
// state and its events, delivered after their ticks.
RenderInput ScriptInput(const ScriptSurface &surface, ScriptReplay *pReplay);

#endif  // PELLUNA_RENDER_RENDER_SCRIPT_H
