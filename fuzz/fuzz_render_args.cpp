// pelluna-render's command-line parser on any arguments: the input split at
// NUL bytes. A parse that succeeds must describe a run that can be made.
#include <stdlib.h>

#include <string>
#include <vector>

#include "render_args.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData) {
    std::vector<std::string> words(1, "pelluna-render");
    std::string sWord;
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
    for (const std::string &s : words) argv.push_back(s.c_str());
    argv.push_back(nullptr);
    RenderArgs args;
    std::string sError;
    if (!ParseRenderArgs((int)words.size(), argv.data(), &args, &sError)) {
        if (sError.empty()) abort();
        return 0;
    }
    if (args.bHelp || args.bVersion) return 0;
    if (args.nTicks > kRenderMaxTicks || args.sOut.empty()) abort();
    for (size_t i = 0; i < args.events.size(); ++i) {
        const RenderEvent &e = args.events[i];
        if (e.nTick > args.nTicks || (i > 0 && e.nTick < args.events[i - 1].nTick)) abort();
        if (e.x < 0 || e.x > 65535 || e.y < 0 || e.y > 65535) abort();
    }
    return 0;
}
