// SPDX-License-Identifier: MIT
// The command lines of pelluna-render and pelluna: one table of options,
// a pure parser and the usage, testable without a run.
#ifndef PELLUNA_CLI_RENDER_ARGS_H
#define PELLUNA_CLI_RENDER_ARGS_H

#include <string>
#include <vector>

#include "output_kinds.h"
#include "shell_presets.h"

// The programs whose command lines the table holds.
enum CliProgram { CLI_RENDER = 1, CLI_WINDOW = 2 };

// One scripted input, delivered after tick nTick (0: after start-up).
struct RenderEvent {
    unsigned nTick;
    bool bRight;  // right button press; otherwise a left press at (x, y)
    int x;        // client coordinates, 0..65535
    int y;
};

// A parsed command line of either program (pelluna sets the fields of the
// options it takes, and sPicture from its operand).
struct RenderArgs {
    bool bHelp = false;
    bool bVersion = false;
    std::string sPicture;  // empty: the embedded picture
    std::string sScript;   // a recording to replay instead of events, ticks and kernel
    bool bWide = false;    // also in shell, for the shell
    // What the shell reads at start-up: the mode, the drops, the scaling.
    SHELL_SETTINGS shell = ShellDefaultSettings();
    unsigned nTicks = 100;
    std::vector<RenderEvent> events;  // by tick; same tick in command-line order
    unsigned nThreads = 0;            // 0: one per processor the process may use
    std::string sOut;
    RenderOutKind kind = OUT_PNG;
    int nQuality = -1;          // lossy WebP, or video, at this quality (0..100); -1: the default
    std::string sCodec;         // video codec: "h264", "vp9" or "av1"; set for .mp4 and .webm
    unsigned nBitrateKbps = 0;  // video bit rate; 0: the quality decides
};

// Most kilobits per second --bitrate accepts.
const unsigned kRenderMaxBitrateKbps = 1000000;

// Most ticks a render may ask for (about 8 hours of animation).
const unsigned kRenderMaxTicks = 1000000;

// Most threads --threads accepts.
const unsigned kRenderMaxThreads = 1024;

// Largest drop size (a diameter) and strength (a height) the drop options take.
const unsigned kCliMaxDropSize = 1000;
const unsigned kCliMaxDropStrength = 100000;

// Whether a path names an existing folder; lets the parser point an --out
// without an ending at the folder's frames.
typedef bool (*RENDER_IS_FOLDER_FN)(const std::string &sPath);

// Parses argv[1..argc-1] as program's command line. Returns true on
// success; otherwise false with a one-line reason (no program name, no
// usage) in *pError.
bool ParseCommandLine(CliProgram program, int argc, const char *const *argv, RenderArgs *pArgs,
                      std::string *pError, RENDER_IS_FOLDER_FN pfnIsFolder = nullptr);

// ParseCommandLine for pelluna-render.
bool ParseRenderArgs(int argc, const char *const *argv, RenderArgs *pArgs, std::string *pError,
                     RENDER_IS_FOLDER_FN pfnIsFolder = nullptr);

// Every left click of args lies on a w x h picture; otherwise false with
// the first that does not.
bool CheckRenderClicks(const RenderArgs &args, int w, int h, std::string *pError);

// A program's usage text, made from the table, ending in a newline.
const char *CommandUsage(CliProgram program);

// CommandUsage(CLI_RENDER).
const char *RenderUsage(void);

#endif  // PELLUNA_CLI_RENDER_ARGS_H
