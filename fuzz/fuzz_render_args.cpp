// SPDX-License-Identifier: MIT
// Both programs' command-line parser on any arguments: the input split at
// NUL bytes, parsed as pelluna-render's and as pelluna's. A parse that
// succeeds must describe a run that can be made, with drops in range.
#include <stdlib.h>

#include <string>
#include <vector>

#include "render_args.h"

namespace {

// Used for both parsers' results. The auto fields may be -1, the click fields may not. The casts
// keep each comparison signed, so that -1 is not taken for a huge value.
void CheckShell(const SHELL_SETTINGS &shell) {
    if (shell.nStartMode < 0 || shell.nStartMode > 3) abort();
    if (shell.nClickSize < 0 || shell.nClickSize > (int32_t)kCliMaxDropSize) abort();
    if (shell.nClickStrength < 0 || shell.nClickStrength > (int32_t)kCliMaxDropStrength) abort();
    if (shell.nAutoRate < -1 || shell.nAutoRate > 1000000) abort();
    if (shell.nAutoSize < -1 || shell.nAutoSize > (int32_t)kCliMaxDropSize) abort();
    if (shell.nAutoStrength < -1 || shell.nAutoStrength > (int32_t)kCliMaxDropStrength) abort();
}

// Expects argv to end in a null pointer, which the count passed on leaves out.
void CheckWindowLine(const std::vector<const char *> &argv) {
    RenderArgs args;
    std::string sError;
    if (!ParseCommandLine(CLI_WINDOW, (int)argv.size() - 1, argv.data(), &args, &sError)) {
        if (sError.empty()) abort();
        return;
    }
    // A window command line must leave the output path and the events unset.
    if (!args.sOut.empty() || !args.events.empty()) abort();
    CheckShell(args.shell);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData) {
    std::vector<std::string> words(1, "pelluna-render");
    std::string sWord;
    // Two NULs in a row make an empty argument, and the last word is added even when empty, so an
    // input of no bytes still gives one argument.
    for (size_t i = 0; i < cbData; ++i) {
        if (pData[i] != 0) {
            sWord.push_back((char)pData[i]);
        } else {
            words.push_back(sWord);
            sWord.clear();
        }
    }
    words.push_back(sWord);
    std::vector<const char *> argv;
    // These pointers reach into words, which must not change from here on.
    for (const std::string &s : words) argv.push_back(s.c_str());
    argv.push_back(nullptr);
    CheckWindowLine(argv);
    RenderArgs args;
    std::string sError;
    if (!ParseRenderArgs((int)words.size(), argv.data(), &args, &sError)) {
        if (sError.empty()) abort();
        return 0;
    }
    // Help and version describe no run, so the checks below do not apply.
    if (args.bHelp || args.bVersion) return 0;
    if (args.nTicks > kRenderMaxTicks || args.sOut.empty()) abort();
    CheckShell(args.shell);
    for (size_t i = 0; i < args.events.size(); ++i) {
        const RenderEvent &e = args.events[i];
        // Events may share a tick and may fall on the last one: 3, 3, 7 passes with nTicks 7,
        // while 3, 2 aborts.
        if (e.nTick > args.nTicks || (i > 0 && e.nTick < args.events[i - 1].nTick)) abort();
        if (e.x < 0 || e.x > 65535 || e.y < 0 || e.y > 65535) abort();
    }
    return 0;
}
