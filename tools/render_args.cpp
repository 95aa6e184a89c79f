// Parsing of pelluna-render's command line. Values are strict: plain decimal
// digits, no signs, no spaces, no trailing text.
#include "render_args.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns argv into a RenderArgs in a single pass, stopping at the first mistake with one message in
// *pError. ParseRenderArgs splits each option into name and value, and ApplyValue converts the
// value with the strict parsers and stores it. Parser carries what RenderArgs cannot show, such as
// whether an option with a default was already given. Rules that join several options, like
// --quality with the output kind or events with the last tick, are checked after the loop, because
// options may come in any order.
const char kUsage[] =
    "usage: pelluna-render [--picture FILE] [--wide] [--ticks N] [--mode MODE]\n"
    "                      [--click T:X,Y]... [--right-click T]... [--threads N]\n"
    "                      [--quality Q] --out PATH\n"
    "\n"
    "Runs the Pelluna demonstration on a virtual clock, feeds it the scripted\n"
    "clicks and writes what its window shows.\n"
    "\n"
    "  --picture FILE     picture to use instead of the embedded one: PNG, JPEG,\n"
    "                     BMP or binary PPM/PGM, at least 3 x 3 (alpha is dropped)\n"
    "  --wide             use the wide propagation kernel\n"
    "  --ticks N          timer ticks of 30 ms after start-up (default 100;\n"
    "                     0 writes the first frame)\n"
    "  --click T:X,Y      left button press at client (X, Y) after tick T\n"
    "                     (T = 0: before the first tick); may repeat\n"
    "  --mode MODE        automatic mode at the start: rain (the default), storm,\n"
    "                     mover or off; the same as 0 to 3 right clicks at tick 0\n"
    "  --right-click T    right button press after tick T (cycles rain, storm,\n"
    "                     moving source, off); may repeat\n"
    "  --threads N        threads that step and render a big picture (half a\n"
    "                     million pixels and more) in row bands (default: one\n"
    "                     per processor core), and encode up to four WebP frames\n"
    "                     at once; every count gives the same bytes\n"
    "  --out PATH         NAME.png   the frame shown after the last tick\n"
    "                     DIR/       every frame, DIR/frame-00000.png ...; frame\n"
    "                                files of an earlier, longer run are removed\n"
    "                     NAME.gif   animation of ticks 0..N, looping; GIF delays\n"
    "                                are centiseconds, so 3 cs stands for 30 ms\n"
    "                     NAME.webp  animation of ticks 0..N, looping; lossless\n"
    "                                unless --quality is given\n"
    "  --quality Q        write the WebP lossy at quality Q, 0 to 100; the\n"
    "                     first frame, the still picture every later frame\n"
    "                     shows where the water is still, at Q + 20 (at\n"
    "                     most 100)\n"
    "  --help             show this text\n"
    "  --version          show the name, the version and the engine's\n"
    "                     instruction set\n"
    "\n"
    "Events after the same tick arrive in command-line order. The same command\n"
    "always writes the same bytes. Exit codes: 0 done, 1 output not written,\n"
    "2 bad command line or picture.\n"
    "\n"
    "example:\n"
    "  pelluna-render --ticks 120 --click 0:160,112 --click 40:60,50 --out ripple.gif\n";

// Parses a decimal number no greater than nMax.
bool ParseNumber(const std::string &s, unsigned long nMax, unsigned long *pn) {
    // Leading zeros count towards the ten digits: "007" gives 7, but eleven zeros are refused. *pn
    // is written only on success.
    if (s.empty() || s.size() > 10) return false;
    unsigned long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (unsigned long)(c - '0');
    }
    if (n > nMax) return false;
    *pn = n;
    return true;
}

// Shared by --ticks, --click and --right-click, so they have the same upper limit. Whether an
// event lies within the chosen run is left to CheckEvents.
bool ParseTick(const std::string &s, unsigned *pTick) {
    unsigned long n;
    if (!ParseNumber(s, kRenderMaxTicks, &n)) return false;
    *pTick = (unsigned)n;
    return true;
}

// Checks the range 0 to 65535 only; the size of the picture plays no part here.
bool ParseCoordinate(const std::string &s, int *pv) {
    unsigned long n;
    if (!ParseNumber(s, 65535, &n)) return false;
    *pv = (int)n;
    return true;
}

// "T:X,Y".
bool ParseClick(const std::string &s, RenderEvent *pEvent) {
    size_t nColon = s.find(':');
    // The comma is searched from the colon on. In "40:60,50" the colon is at 2 and the comma at 5,
    // which gives "40", "60" and "50". A comma before the colon or a second one after it ends up
    // inside one of the parts and fails the digit test.
    size_t nComma = s.find(',', nColon == std::string::npos ? 0 : nColon);
    if (nColon == std::string::npos || nComma == std::string::npos) return false;
    pEvent->bRight = false;
    // May fail with some fields already set, so the caller must drop the event on false.
    return ParseTick(s.substr(0, nColon), &pEvent->nTick) &&
           ParseCoordinate(s.substr(nColon + 1, nComma - nColon - 1), &pEvent->x) &&
           ParseCoordinate(s.substr(nComma + 1), &pEvent->y);
}

// Only s is folded to lower case, and only for A to Z, so pszTail must be given in lower case.
// "RIPPLE.GIF" ends with ".gif".
bool EndsWith(const std::string &s, const char *pszTail) {
    size_t n = std::strlen(pszTail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        if (c != pszTail[i]) return false;
    }
    return true;
}

// The length tests refuse a bare ".png", ".gif" or ".webp" with nothing in front, while "/" alone
// counts as a directory. *pKind is left alone when nothing matches.
bool ClassifyOut(const std::string &s, RenderOutKind *pKind) {
    if (EndsWith(s, "/")) {
        *pKind = OUT_FRAMES;
    } else if (EndsWith(s, ".png") && s.size() > 4) {
        *pKind = OUT_PNG;
    } else if (EndsWith(s, ".gif") && s.size() > 4) {
        *pKind = OUT_GIF;
    } else if (EndsWith(s, ".webp") && s.size() > 5) {
        *pKind = OUT_WEBP;
    } else {
        return false;
    }
    return true;
}

// The automatic modes in the order right clicks reach them from start-up.
const char *const kModes[] = {"rain", "storm", "mover", "off"};

// State of one pass over argv.
struct Parser {
    RenderArgs *pArgs;
    std::string *pError;
    // These flags exist to notice a repeated option where the stored value cannot tell. --quality
    // and --out need none: a negative nQuality and an empty sOut mean not given.
    bool bHaveTicks = false;
    bool bHavePicture = false;
    bool bHaveThreads = false;
    // -1 means --mode was not given, which must differ from 0, the value for "--mode rain".
    int nModeClicks = -1;  // right clicks at tick 0 that --mode asks for
};

// Returns false so that the caller can report and stop in one statement.
bool Fail(Parser *pParser, const std::string &sWhy) {
    *pParser->pError = sWhy;
    return false;
}

// Applies option sName with its value sValue.
bool ApplyValue(Parser *pParser, const std::string &sName, const std::string &sValue) {
    // Sets one option per call. A repeated option is an error, except --click and --right-click,
    // which each add an event.
    RenderArgs *pArgs = pParser->pArgs;
    if (sName == "--picture") {
        if (pParser->bHavePicture) return Fail(pParser, "--picture given twice");
        // Reached by "--picture=" or by an empty argument after --picture.
        if (sValue.empty()) return Fail(pParser, "--picture needs a file name");
        pParser->bHavePicture = true;
        pArgs->sPicture = sValue;
    } else if (sName == "--ticks") {
        if (pParser->bHaveTicks) return Fail(pParser, "--ticks given twice");
        if (!ParseTick(sValue, &pArgs->nTicks)) {
            return Fail(pParser, "--ticks wants a number from 0 to " +
                                     std::to_string(kRenderMaxTicks) + ", not '" + sValue + "'");
        }
        pParser->bHaveTicks = true;
    } else if (sName == "--click") {
        RenderEvent event = {};
        if (!ParseClick(sValue, &event)) {
            return Fail(pParser, "--click wants T:X,Y (X and Y 0 to 65535), not '" + sValue + "'");
        }
        pArgs->events.push_back(event);
    } else if (sName == "--mode") {
        if (pParser->nModeClicks >= 0) return Fail(pParser, "--mode given twice");
        // The index is the number of right clicks needed from start-up: "mover" is at 2, so it
        // takes two. An unknown name leaves -1, which the next test reports.
        for (int i = 0; i < 4; ++i) {
            if (sValue == kModes[i]) pParser->nModeClicks = i;
        }
        if (pParser->nModeClicks < 0) {
            return Fail(pParser, "--mode wants rain, storm, mover or off, not '" + sValue + "'");
        }
    } else if (sName == "--quality") {
        unsigned long n;
        // Zero is a valid quality, so only a negative value can stand for not given.
        if (pArgs->nQuality >= 0) return Fail(pParser, "--quality given twice");
        if (!ParseNumber(sValue, 100, &n)) {
            return Fail(pParser, "--quality wants a number from 0 to 100, not '" + sValue + "'");
        }
        pArgs->nQuality = (int)n;
    } else if (sName == "--right-click") {
        RenderEvent event = {};
        // x and y stay 0 from the initialisation, as a right click carries no position.
        event.bRight = true;
        if (!ParseTick(sValue, &event.nTick)) {
            return Fail(pParser, "--right-click wants a tick number, not '" + sValue + "'");
        }
        pArgs->events.push_back(event);
    } else if (sName == "--threads") {
        if (pParser->bHaveThreads) return Fail(pParser, "--threads given twice");
        pParser->bHaveThreads = true;
        unsigned long n;
        // ParseNumber has only an upper limit, so zero is refused separately.
        if (!ParseNumber(sValue, kRenderMaxThreads, &n) || n == 0) {
            return Fail(pParser, "--threads wants a number from 1 to " +
                                     std::to_string(kRenderMaxThreads) + ", not '" + sValue + "'");
        }
        pArgs->nThreads = (unsigned)n;
    } else {  // --out
        // No name test guards this branch: any name that TakesValue accepts and no branch above
        // handles would be taken as the output path. The emptiness test works as a repeat check
        // because ClassifyOut refuses an empty value.
        if (!pArgs->sOut.empty()) return Fail(pParser, "--out given twice");
        if (!ClassifyOut(sValue, &pArgs->kind)) {
            return Fail(pParser, "--out must end in .png, .gif, .webp or /, not '" + sValue + "'");
        }
        pArgs->sOut = sValue;
    }
    return true;
}

// Must list the same names as the branches of ApplyValue; a name absent here is reported as an
// unknown option.
bool TakesValue(const std::string &sName) {
    return sName == "--picture" || sName == "--ticks" || sName == "--click" ||
           sName == "--right-click" || sName == "--threads" || sName == "--out" ||
           sName == "--mode" || sName == "--quality";
}

// Every event must come no later than the last tick; the mode's right
// clicks come before every other event.
bool CheckEvents(Parser *pParser) {
    std::vector<RenderEvent> &events = pParser->pArgs->events;
    RenderEvent modeClick = {0, true, 0, 0};
    // Both -1 (not given) and 0 (rain, the mode at start-up) add nothing. The test also keeps -1
    // from becoming a huge count in the cast.
    if (pParser->nModeClicks > 0) {
        // Put at the front so that the stable sort below leaves them ahead of other events at tick
        // 0. "--mode mover --right-click 0" thus gives three right clicks and ends in off.
        events.insert(events.begin(), (size_t)pParser->nModeClicks, modeClick);
    }
    for (const RenderEvent &event : events) {
        // An event at exactly the last tick is allowed: with --ticks 100, tick 100 passes and 101
        // fails.
        if (event.nTick > pParser->pArgs->nTicks) {
            return Fail(pParser, "an event after tick " + std::to_string(event.nTick) +
                                     " comes after the last tick " +
                                     std::to_string(pParser->pArgs->nTicks));
        }
    }
    // The sort must be stable, since the usage text promises command-line order within a tick.
    // Clicks given at ticks 40, 0 and 40 become 0, 40, 40 with the two at 40 in their given order.
    std::stable_sort(pParser->pArgs->events.begin(), pParser->pArgs->events.end(),
                     [](const RenderEvent &a, const RenderEvent &b) { return a.nTick < b.nTick; });
    return true;
}

}  // namespace

bool ParseRenderArgs(int argc, const char *const *argv, RenderArgs *pArgs, std::string *pError) {
    *pArgs = RenderArgs();
    Parser parser;
    parser.pArgs = pArgs;
    parser.pError = pError;
    for (int i = 1; i < argc; ++i) {
        std::string sArg = argv[i];
        // Help and version end the pass at once with true, without the --out and event checks. The
        // caller must look at bHelp and bVersion before using the rest. A mistake earlier on the
        // line is still reported first.
        if (sArg == "--help" || sArg == "-h") {
            pArgs->bHelp = true;
            return true;
        }
        if (sArg == "--version") {
            pArgs->bVersion = true;
            return true;
        }
        if (sArg == "--wide") {
            pArgs->bWide = true;
            continue;
        }
        size_t nEquals = sArg.find('=');
        // Without '=' the position is npos and substr returns the whole argument. Only the first
        // '=' splits, so "--out=a=b.png" has the value "a=b.png". "--wide=1" ends up here as well
        // and is refused as unknown.
        std::string sName = sArg.substr(0, nEquals);
        if (!TakesValue(sName)) return Fail(&parser, "unknown option '" + sArg + "'");
        std::string sValue;
        if (nEquals != std::string::npos) {
            sValue = sArg.substr(nEquals + 1);
        } else if (i + 1 < argc) {
            // Takes the next argument whatever it looks like, and the increment keeps the loop
            // from reading it as an option. "--out --ticks" therefore tries "--ticks" as the path
            // and fails on its ending.
            sValue = argv[++i];
        } else {
            return Fail(&parser, sName + " needs a value");
        }
        if (!ApplyValue(&parser, sName, sValue)) return false;
    }
    if (pArgs->sOut.empty()) return Fail(&parser, "--out is required");
    // Has to wait until the loop is over, because --quality may stand before --out.
    if (pArgs->nQuality >= 0 && pArgs->kind != OUT_WEBP) {
        return Fail(&parser, "--quality applies to .webp output only");
    }
    // Runs last, since --ticks and --mode may follow the clicks they affect.
    return CheckEvents(&parser);
}

// The text has static storage; the caller must not free it.
const char *RenderUsage(void) { return kUsage; }
