// SPDX-License-Identifier: MIT
// Parsing of both programs' command lines. Every option is one row of
// kOptions: its name, the programs that take it, its value, how it is
// applied and its help. The usages, the parser and the typo suggestions
// all read that table. Values are strict: plain decimal digits, no signs,
// no spaces, no trailing text.
#include "render_args.h"

#include "option_suggest.h"
#include "output_kinds.h"
#include "pelluna/ripple.h"

#include <algorithm>
#include <cstring>

namespace {

// Parses a decimal number no greater than nMax.
bool ParseNumber(const std::string &s, unsigned long nMax, unsigned long *pn) {
    // The length limit counts leading zeros, so 7 written with ten zeros before it is refused. The
    // output is written only on success, which lets callers keep their old value on failure.
    if (s.empty() || s.size() > 10) return false;
    unsigned long n = 0;
    for (char c : s) {
        // This also refuses signs, spaces and trailing text, as they are not digits.
        if (c < '0' || c > '9') return false;
        n = n * 10 + (unsigned long)(c - '0');
    }
    if (n > nMax) return false;
    *pn = n;
    return true;
}

// The upper bound is checked before the cast, so the narrowing to unsigned works on a value
// already in range.
bool ParseTick(const std::string &s, unsigned *pTick) {
    unsigned long n;
    if (!ParseNumber(s, kRenderMaxTicks, &n)) return false;
    *pTick = (unsigned)n;
    return true;
}

// Accepts 0 to 65535 whatever the picture; CheckRenderClicks compares with the real size later.
bool ParseCoordinate(const std::string &s, int *pv) {
    unsigned long n;
    if (!ParseNumber(s, 65535, &n)) return false;
    *pv = (int)n;
    return true;
}

// "T:X,Y".
bool ParseClick(const std::string &s, RenderEvent *pEvent) {
    size_t nColon = s.find(':');
    // The comma is looked for only after the colon, so "1,2:3" is refused. In "40:60,50" the colon
    // is at 2 and the comma at 5, which gives tick 40, x 60 and y 50.
    size_t nComma = s.find(',', nColon == std::string::npos ? 0 : nColon);
    if (nColon == std::string::npos || nComma == std::string::npos) return false;
    pEvent->bRight = false;
    // On failure the event may be partly filled, so the caller must drop it. A second comma ends
    // up in the Y part and fails there as a non-digit.
    return ParseTick(s.substr(0, nColon), &pEvent->nTick) &&
           ParseCoordinate(s.substr(nColon + 1, nComma - nColon - 1), &pEvent->x) &&
           ParseCoordinate(s.substr(nComma + 1), &pEvent->y);
}

// All names --codec accepts; whether the chosen container can hold one is decided in CheckVideo.
const char *const kCodecNames[] = {"h264", "vp9", "av1"};

// The shell's modes by name, in the order right clicks reach them from
// start-up: "rain, storm, mover or off", the first followed by pszFirst.
std::string ModeList(const char *pszFirst) {
    std::string s;
    for (int i = 0; i < kShellModeCount; ++i) {
        // The last name gets " or " before it, the ones between get a comma.
        if (i > 0) s += i + 1 < kShellModeCount ? ", " : " or ";
        s += ShellMode(ShellModeInCycle(i))->pszName;
        if (i == 0) s += pszFirst;
    }
    return s;
}

// The most --auto-rate any mode takes: storm's.
unsigned long MostAutoRate() {
    // Serves as the first, loose bound for --auto-rate while the mode may still be unknown.
    int32_t nMost = 0;
    for (int i = 0; i < kShellModeCount; ++i) nMost = std::max(nMost, kShellModes[i].nMostRate);
    return (unsigned long)nMost;
}

// State of one pass over argv.
struct Parser {
    // Borrowed from the caller of ParseCommandLine, as is pError; the Parser lives only as long as
    // that call.
    RenderArgs *pArgs;
    std::string *pError;
    // May be null; ApplyOut then skips its folder hint.
    RENDER_IS_FOLDER_FN pfnIsFolder;
    const char *pszAutoOption = nullptr;  // the first --auto-* given, for CheckAuto
};

// Returns false so that a check can end with "return Fail(...)", storing the message and stopping
// the parse in one step.
bool Fail(Parser *pParser, const std::string &sWhy) {
    *pParser->pError = sWhy;
    return false;
}

// Puts the common wording together, for example "--ticks wants a number from 0 to ..., not 'x'".
bool Wants(Parser *pParser, const char *pszName, const std::string &sWhat,
           const std::string &sValue) {
    return Fail(pParser, std::string(pszName) + " wants " + sWhat + ", not '" + sValue + "'");
}

bool ApplyPicture(Parser *pParser, const std::string &sValue) {
    // An empty value can arrive through "--picture=". It is refused because an empty sPicture
    // stands for no picture given.
    if (sValue.empty()) return Fail(pParser, "--picture needs a file name");
    pParser->pArgs->sPicture = sValue;
    return true;
}

bool ApplyScript(Parser *pParser, const std::string &sValue) {
    // CheckScript takes an empty sScript to mean there is no script, so letting one through would
    // skip its exclusions.
    if (sValue.empty()) return Fail(pParser, "--script needs a file name");
    pParser->pArgs->sScript = sValue;
    return true;
}

bool ApplyTicks(Parser *pParser, const std::string &sValue) {
    // A refused value leaves nTicks as it was, since ParseTick writes only on success.
    if (ParseTick(sValue, &pParser->pArgs->nTicks)) return true;
    return Wants(pParser, "--ticks", "a number from 0 to " + std::to_string(kRenderMaxTicks),
                 sValue);
}

bool ApplyMode(Parser *pParser, const std::string &sValue) {
    // An unknown name gives null, and the message then lists the accepted names from the mode
    // table itself, so it follows any change there.
    const SHELL_MODE *pMode = ShellModeNamed(sValue.c_str());
    if (!pMode) return Wants(pParser, "--mode", ModeList(""), sValue);
    // Only the mode's number is kept; CheckAuto looks the row up again from it.
    pParser->pArgs->shell.nStartMode = pMode->preset.nMode;
    return true;
}

// A drop value of the shell's settings, 0 to nMax.
bool ApplyDropValue(Parser *pParser, const char *pszName, unsigned long nMax, int32_t *pn,
                    const std::string &sValue) {
    unsigned long n;
    if (!ParseNumber(sValue, nMax, &n)) {
        // The message is built from the same nMax as the test, so the two cannot disagree.
        return Wants(pParser, pszName, "a number from 0 to " + std::to_string(nMax), sValue);
    }
    *pn = (int32_t)n;
    return true;
}

bool ApplyClickSize(Parser *pParser, const std::string &sValue) {
    return ApplyDropValue(pParser, "--click-size", kCliMaxDropSize,
                          &pParser->pArgs->shell.nClickSize, sValue);
}

bool ApplyClickStrength(Parser *pParser, const std::string &sValue) {
    return ApplyDropValue(pParser, "--click-strength", kCliMaxDropStrength,
                          &pParser->pArgs->shell.nClickStrength, sValue);
}

// The rate's range depends on the mode, known once every option is read:
// here it is only a number, checked again in CheckAuto.
bool ApplyAutoRate(Parser *pParser, const std::string &sValue) {
    // Only the first --auto-* option is remembered, to be named in the message if the mode turns
    // out to have no drops. Each of the three options has to record itself this way, or CheckAuto
    // would not run for it.
    if (!pParser->pszAutoOption) pParser->pszAutoOption = "--auto-rate";
    return ApplyDropValue(pParser, "--auto-rate", MostAutoRate(), &pParser->pArgs->shell.nAutoRate,
                          sValue);
}

bool ApplyAutoSize(Parser *pParser, const std::string &sValue) {
    if (!pParser->pszAutoOption) pParser->pszAutoOption = "--auto-size";
    return ApplyDropValue(pParser, "--auto-size", kCliMaxDropSize, &pParser->pArgs->shell.nAutoSize,
                          sValue);
}

bool ApplyAutoStrength(Parser *pParser, const std::string &sValue) {
    if (!pParser->pszAutoOption) pParser->pszAutoOption = "--auto-strength";
    return ApplyDropValue(pParser, "--auto-strength", kCliMaxDropStrength,
                          &pParser->pArgs->shell.nAutoStrength, sValue);
}

// A switch with a function instead of a pbSwitch, because its flag lies in the nested shell
// settings, which a pointer to a RenderArgs member cannot reach. The value passed in is empty and
// ignored.
bool ApplyScaleToArea(Parser *pParser, const std::string &) {
    pParser->pArgs->shell.bScaleToArea = 1;
    return true;
}

// Collects the press in command-line order; CheckEvents later tests its tick and sorts the list.
// Neither can happen here, because --ticks may still follow.
bool ApplyClick(Parser *pParser, const std::string &sValue) {
    RenderEvent event = {};
    if (!ParseClick(sValue, &event)) {
        return Wants(pParser, "--click", "T:X,Y (X and Y 0 to 65535)", sValue);
    }
    pParser->pArgs->events.push_back(event);
    return true;
}

bool ApplyRightClick(Parser *pParser, const std::string &sValue) {
    RenderEvent event = {};
    // x and y stay 0; CheckRenderClicks passes over right presses.
    event.bRight = true;
    if (!ParseTick(sValue, &event.nTick))
        return Wants(pParser, "--right-click", "a tick number", sValue);
    pParser->pArgs->events.push_back(event);
    return true;
}

bool ApplyThreads(Parser *pParser, const std::string &sValue) {
    unsigned long n;
    // ParseNumber has only an upper bound, so zero needs its own test.
    if (!ParseNumber(sValue, kRenderMaxThreads, &n) || n == 0) {
        return Wants(pParser, "--threads",
                     "a number from 1 to " + std::to_string(kRenderMaxThreads), sValue);
    }
    pParser->pArgs->nThreads = (unsigned)n;
    return true;
}

// Takes the output kind from the path's ending and stores it in kind, which CheckVideo later
// relies on. The path itself is stored only once its kind is known.
bool ApplyOut(Parser *pParser, const std::string &sValue) {
    if (!OutputKindOf(sValue, &pParser->pArgs->kind)) {
        // Asked only after the ending was refused, to give a better hint: for an existing folder
        // "frames" the message proposes "--out frames/".
        if (pParser->pfnIsFolder && pParser->pfnIsFolder(sValue)) {
            return Fail(pParser, "--out " + sValue + " is a folder; for its frames write --out " +
                                     sValue + "/");
        }
        return Fail(pParser, "--out must end in " + OutputKindEndings() + ", not '" + sValue + "'");
    }
    pParser->pArgs->sOut = sValue;
    return true;
}

bool ApplyQuality(Parser *pParser, const std::string &sValue) {
    unsigned long n;
    // Zero is a real quality here, which is why CheckVideo tests nQuality >= 0 to see whether the
    // option was given.
    if (!ParseNumber(sValue, 100, &n))
        return Wants(pParser, "--quality", "a number from 0 to 100", sValue);
    pParser->pArgs->nQuality = (int)n;
    return true;
}

bool ApplyCodec(Parser *pParser, const std::string &sValue) {
    for (const char *pszCodec : kCodecNames) {
        // sCodec is empty on entry, since the option may appear only once; if it is still empty
        // after the loop, no name matched.
        if (sValue == pszCodec) pParser->pArgs->sCodec = sValue;
    }
    if (!pParser->pArgs->sCodec.empty()) return true;
    return Wants(pParser, "--codec", "h264, vp9 or av1", sValue);
}

bool ApplyBitrate(Parser *pParser, const std::string &sValue) {
    unsigned long n;
    // Zero is refused because CheckVideo reads a zero bit rate as the option being absent.
    if (!ParseNumber(sValue, kRenderMaxBitrateKbps, &n) || n == 0) {
        return Wants(pParser, "--bitrate",
                     "kilobits per second from 1 to " + std::to_string(kRenderMaxBitrateKbps),
                     sValue);
    }
    pParser->pArgs->nBitrateKbps = (unsigned)n;
    return true;
}

// How an option may appear.
enum OptionUse {
    USE_ONCE,      // at most once
    USE_REPEAT,    // any number of times
    USE_REQUIRED,  // exactly once
    USE_ALONE,     // ends the parse: nothing else is looked at
};

// An apply function returns false only after storing a message through Fail; the parser stops
// there and adds nothing of its own.
typedef bool (*APPLY_FN)(Parser *pParser, const std::string &sValue);

// The program values are combined as bits, and Takes tests them one at a time.
const unsigned BOTH = CLI_RENDER | CLI_WINDOW;

// One row drives the parser, the usage and the suggestions. Whether a value is read from the
// command line depends on pszValue alone, so a row with an apply function but no pszValue is still
// a switch. A row needs pfnApply or pbSwitch to have any effect.
struct Option {
    const char *pszName;   // "--ticks"
    unsigned nPrograms;    // CLI_RENDER, CLI_WINDOW or BOTH
    const char *pszShort;  // "-h", or null
    const char *pszValue;  // the value's name in the usage; null: a switch
    OptionUse use;
    APPLY_FN pfnApply;           // applies the value (a switch's is empty), or null
    bool RenderArgs::*pbSwitch;  // what a switch turns on, or null
    // The text is borrowed. The row of --mode points into kModeHelp, so that string must stay
    // defined above the table: within one source file, such objects are initialised in the order
    // of their definitions.
    const char *pszHelp;         // lines of the help column, '\n' between them
};

const size_t kHelpColumn = 21;  // where the help text of an option starts
// Less the help column this leaves 58 characters for help text.
const size_t kLineWidth = 79;

// Words in lines of the help column, as many on each as fit.
std::string HelpLines(const std::string &sWords) {
    std::string sOut, sLine;
    for (size_t i = 0; i < sWords.size();) {
        // find returns npos at the last word, and min turns that into the end of the string.
        size_t nEnd = std::min(sWords.find(' ', i), sWords.size());
        std::string sWord = sWords.substr(i, nEnd - i);
        // The added 1 is the space before the word. A line that is still empty takes its word
        // whatever the length, so an overlong word gets a line to itself rather than an empty line
        // before it.
        if (!sLine.empty() && sLine.size() + 1 + sWord.size() > kLineWidth - kHelpColumn) {
            sOut += sLine + "\n";
            sLine.clear();
        }
        sLine += (sLine.empty() ? "" : " ") + sWord;
        // Steps over the space; after the last word it passes the end, which stops the loop.
        i = nEnd + 1;
    }
    // The last line goes out without a newline, as OptionHelp ends each line itself.
    return sOut + sLine;
}

// --mode's help names the shell's modes.
const std::string kModeHelp =
    HelpLines("automatic mode at the start: " + ModeList(" (the default)") + "; the same as 0 to " +
              std::to_string(kShellModeCount - 1) + " right clicks at start");

// In the order of the usage and the help.
const Option kOptions[] = {
    {"--picture", CLI_RENDER, nullptr, "FILE", USE_ONCE, ApplyPicture, nullptr,
     "picture to use instead of the embedded one: PNG, JPEG,\n"
     "GIF, WebP (the first frame), BMP or binary PPM/PGM, at\n"
     "least 3 x 3 (alpha is dropped)"},
    {"--script", CLI_RENDER, nullptr, "FILE", USE_ONCE, ApplyScript, nullptr,
     "replay a recording of the web module (ripple.script())\n"
     "byte for byte: its last surface, picture, kernel, ticks\n"
     "and input; with --picture, that picture's pixels must\n"
     "be the recording's"},
    {"--wide", BOTH, nullptr, nullptr, USE_ONCE, nullptr, &RenderArgs::bWide,
     "the wide kernel: waves reach three cells sideways and\n"
     "one up or down, so ripples look stretched sideways"},
    {"--ticks", CLI_RENDER, nullptr, "N", USE_ONCE, ApplyTicks, nullptr,
     "timer ticks of 30 ms after start-up (default 100;\n"
     "0 writes the first frame)"},
    {"--mode", BOTH, nullptr, "MODE", USE_ONCE, ApplyMode, nullptr, kModeHelp.c_str()},
    {"--click", CLI_RENDER, nullptr, "T:X,Y", USE_REPEAT, ApplyClick, nullptr,
     "left button press at client (X, Y) after tick T\n"
     "(T = 0: before the first tick); may repeat"},
    {"--right-click", CLI_RENDER, nullptr, "T", USE_REPEAT, ApplyRightClick, nullptr,
     "right button press after tick T (cycles rain, storm,\n"
     "moving source, off); may repeat"},
    {"--click-size", BOTH, nullptr, "N", USE_ONCE, ApplyClickSize, nullptr,
     "a left click's drop: its diameter, 0 to 1000 (default 10)"},
    {"--click-strength", BOTH, nullptr, "N", USE_ONCE, ApplyClickStrength, nullptr,
     "a left click's drop: the height it sets, 0 to 100000\n"
     "(default 500)"},
    {"--auto-rate", BOTH, nullptr, "N", USE_ONCE, ApplyAutoRate, nullptr,
     "the start mode's rate instead of its preset: rain, one\n"
     "chance in N of a drop each tick, 0 to 32768 (0: every\n"
     "tick; default 4); storm, N drops each tick, 0 to\n"
     "1000000 (default 250); mover, its speed, N cells along\n"
     "each axis every second tick, 0 to 16384 (default 4)"},
    {"--auto-size", BOTH, nullptr, "N", USE_ONCE, ApplyAutoSize, nullptr,
     "the start mode's drop size, 0 to 1000: rain and storm\n"
     "draw each drop's diameter below N (default 6), the\n"
     "mover's drops are N across (default 2)"},
    {"--auto-strength", BOTH, nullptr, "N", USE_ONCE, ApplyAutoStrength, nullptr,
     "the start mode's drop strength, 0 to 100000: rain draws\n"
     "it below N and adds 50 (default 500), storm draws it\n"
     "below N (default 12), the mover's drops are N (180)"},
    {"--scale-to-area", BOTH, nullptr, nullptr, USE_ONCE, ApplyScaleToArea, nullptr,
     "scale the presets from the embedded 320 x 224 picture\n"
     "to this one's area, so a big picture looks like the\n"
     "small one: storm's drops each tick by the area, every\n"
     "mode's drop size by its square root; rain makes at\n"
     "most one drop a tick, so its rate cannot scale; the\n"
     "mover's speed, strengths, clicks and given values stay"},
    {"--threads", CLI_RENDER, nullptr, "N", USE_ONCE, ApplyThreads, nullptr,
     "threads that step and render a big picture (half a\n"
     "million pixels and more) in row bands (default: one\n"
     "per processor the process may use), encode up to\n"
     "four WebP frames at once, a frame folder's files on\n"
     "up to 16, and code video; every count gives the\n"
     "same bytes"},
    {"--quality", CLI_RENDER, nullptr, "Q", USE_ONCE, ApplyQuality, nullptr,
     "quality of a video or a lossy WebP, 0 to 100:\n"
     "higher is better and bigger (video default 60);\n"
     "a WebP is lossy only when Q is given, its first\n"
     "frame, the still picture every later frame shows\n"
     "where the water is still, at Q + 20 (at most 100)"},
    {"--codec", CLI_RENDER, nullptr, "CODEC", USE_ONCE, ApplyCodec, nullptr,
     "video codec: h264 (the .mp4 default), vp9 (the\n"
     ".webm default) or av1 (either container)"},
    {"--bitrate", CLI_RENDER, nullptr, "KBPS", USE_ONCE, ApplyBitrate, nullptr,
     "video bit rate in kilobits per second instead of a\n"
     "quality"},
    {"--out", CLI_RENDER, nullptr, "PATH", USE_REQUIRED, ApplyOut, nullptr, kOutputKindsHelp},
    {"--help", BOTH, "-h", nullptr, USE_ALONE, nullptr, &RenderArgs::bHelp, "show this text"},
    {"--version", BOTH, nullptr, nullptr, USE_ALONE, nullptr, &RenderArgs::bVersion,
     "show the name, the version and the engine's\n"
     "instruction set"},
};
// Taken from the table, so the flags in seen grow with it when a row is added.
const size_t kOptionCount = sizeof(kOptions) / sizeof(kOptions[0]);

// What each program's usage says around its options.
struct ProgramText {
    CliProgram program;
    const char *pszName;
    // Not only text: a non-null operand also makes ParseCommandLine accept bare arguments and "--"
    // for this program.
    const char *pszOperand;  // after the options in the synopsis, or null
    const char *pszAbout;    // after the synopsis, before the options
    const char *pszTail;     // after the options
};

// Program and CommandUsage pick rows by position, so the renderer must stay first and the window
// program second.
const ProgramText kPrograms[] = {
    {CLI_RENDER, "pelluna-render", nullptr,
     "\n"
     "Runs the Pelluna demonstration on a virtual clock, feeds it the scripted\n"
     "clicks and writes what its window shows.\n"
     "\n",
     "\n"
     "Events after the same tick arrive in command-line order. The same command\n"
     "always writes the same bytes. Exit codes: 0 done, 1 output not written,\n"
     "2 bad command line or picture.\n"
     "\n"
     "example:\n"
     "  pelluna-render --ticks 120 --click 0:160,112 --click 40:60,50 --out ripple.gif\n"},
    {CLI_WINDOW, "pelluna", "[PICTURE]",
     "\n"
     "Shows a picture in a small topmost window and animates water over it,\n"
     "with rain falling from the start.\n"
     "\n"
     "  PICTURE            show this picture instead of the embedded one: PNG,\n"
     "                     JPEG, BMP or binary PPM/PGM, at least 3 x 3; one\n"
     "                     larger than the screen's work area is scaled down to\n"
     "                     fit, keeping its aspect\n",
     "\n"
     "  left click         a drop where the pointer is\n"
     "  right click        the next automatic mode: rain, storm, moving source,\n"
     "                     off\n"
     "  Escape, close      quit\n"
     "\n"
     "Needs an X11 or Wayland display (SDL_VIDEODRIVER=x11 keeps the window\n"
     "above the others under Wayland). Exit codes: 0 ended, 1 no display,\n"
     "2 bad command line or picture.\n"},
};

const ProgramText &Program(CliProgram program) {
    return program == CLI_WINDOW ? kPrograms[1] : kPrograms[0];
}

// Keeps one program's options out of the other's usage, lookup and suggestions.
bool Takes(const Option &option, CliProgram program) {
    return (option.nPrograms & (unsigned)program) != 0;
}

// "--ticks N", or "--help" for a switch.
std::string Spelling(const Option &option) {
    std::string s = option.pszName;
    if (option.pszValue) s += std::string(" ") + option.pszValue;
    return s;
}

// The synopsis, wrapped under the program's name, then the line of the
// options that stand alone.
std::string Synopsis(const ProgramText &text) {
    std::string sHead = std::string("usage: ") + text.pszName;
    // Each option becomes one unbreakable word, such as "[--ticks N]", "[--click T:X,Y]..." or
    // "--out PATH", so wrapping cannot part a name from its value.
    std::vector<std::string> words;
    for (const Option &option : kOptions) {
        if (option.use == USE_ALONE || !Takes(option, text.program)) continue;
        std::string sWord = Spelling(option);
        if (option.use != USE_REQUIRED) sWord = "[" + sWord + "]";
        if (option.use == USE_REPEAT) sWord += "...";
        words.push_back(sWord);
    }
    if (text.pszOperand) words.push_back(text.pszOperand);
    // sOut gathers the whole text, while sLine repeats only the current line, for measuring its
    // width.
    std::string sOut = sHead, sLine = sHead;
    for (const std::string &sWord : words) {
        if (sLine.size() + 1 + sWord.size() > kLineWidth) {
            // Continuation lines are indented by the head's length: "usage: pelluna-render" is 21
            // characters, so they start after 21 spaces.
            sOut += "\n" + std::string(sHead.size(), ' ');
            sLine.assign(sHead.size(), ' ');
        }
        sOut += " " + sWord;
        sLine += " " + sWord;
    }
    // Gives " --help | --version", a second way to call the program.
    std::string sAlone;
    for (const Option &option : kOptions) {
        if (option.use != USE_ALONE || !Takes(option, text.program)) continue;
        sAlone += (sAlone.empty() ? " " : " | ") + Spelling(option);
    }
    // The difference is the length of "usage: ", 7 characters, which sets the name on this line
    // right under the first one.
    return sOut + "\n" + std::string(sHead.size() - std::strlen(text.pszName), ' ') + text.pszName +
           sAlone + "\n";
}

// Lays out one option: its spelling on the left, the first help line beside it and the others
// under that one. A row with an empty help text would give an empty string and so be missing from
// the usage.
std::string OptionHelp(const Option &option) {
    std::string sLead = "  " + Spelling(option);
    if (option.pszShort) sLead = std::string("  ") + option.pszShort + ", " + Spelling(option);
    // Pads to the help column but keeps at least one space: "  --click-strength N" is 20
    // characters and just fits, while a longer lead would push its first help line to the right.
    sLead.resize(std::max(sLead.size() + 1, kHelpColumn), ' ');
    std::string sOut;
    const char *psz = option.pszHelp;
    while (*psz) {
        const char *pszEnd = std::strchr(psz, '\n');
        size_t n = pszEnd ? (size_t)(pszEnd - psz) : std::strlen(psz);
        sOut += (sOut.empty() ? sLead : std::string(kHelpColumn, ' ')) + std::string(psz, n) + "\n";
        // Skips the newline too when there was one; otherwise it lands on the terminator and the
        // loop ends.
        psz += pszEnd ? n + 1 : n;
    }
    return sOut;
}

// Options appear in table order, so moving a row of kOptions moves it in both the synopsis and the
// help.
std::string BuildUsage(const ProgramText &text) {
    std::string s = Synopsis(text) + text.pszAbout;
    for (const Option &option : kOptions) {
        if (Takes(option, text.program)) s += OptionHelp(option);
    }
    return s + text.pszTail;
}

// Matches whole names only; abbreviations are left to the suggestions. The pointer returned lies
// inside kOptions, which the caller needs to work out the row number. An option of the other
// program gives null, the same as a misspelt one.
const Option *Find(CliProgram program, const std::string &sName) {
    for (const Option &option : kOptions) {
        if (!Takes(option, program)) continue;
        if (sName == option.pszName || (option.pszShort && sName == option.pszShort)) {
            return &option;
        }
    }
    return nullptr;
}

bool Unknown(Parser *pParser, CliProgram program, const std::string &sArg,
             const std::string &sName) {
    // A bare word cannot be a misspelt option, so no suggestion is looked for.
    if (sArg.empty() || sArg[0] != '-') {
        return Fail(pParser, "unexpected argument '" + sArg + "' (options start with --)");
    }
    std::string sWhy = "unknown option '" + sName + "'";
    std::vector<const char *> names;
    for (const Option &option : kOptions) {
        if (Takes(option, program)) names.push_back(option.pszName);
    }
    // sName has any "=value" cut off, so "--tics=5" is compared as "--tics" and the value does not
    // add to the distance.
    const char *pszNear = NearestOption(sName, names);
    if (pszNear) sWhy += "; did you mean " + std::string(pszNear) + "?";
    return Fail(pParser, sWhy);
}

// Every event must come no later than the last tick.
bool CheckEvents(Parser *pParser) {
    std::vector<RenderEvent> &events = pParser->pArgs->events;
    for (const RenderEvent &event : events) {
        // An event at the last tick itself is allowed: with --ticks 100, tick 100 passes and 101
        // is refused.
        if (event.nTick > pParser->pArgs->nTicks) {
            return Fail(pParser, "an event after tick " + std::to_string(event.nTick) +
                                     " comes after the last tick " +
                                     std::to_string(pParser->pArgs->nTicks));
        }
    }
    // The sort has to be stable, because events of the same tick must keep their command-line
    // order, as the usage promises. Given ticks 40, 0, 40, the one at 0 moves to the front and the
    // two at 40 stay in the order typed.
    std::stable_sort(events.begin(), events.end(),
                     [](const RenderEvent &a, const RenderEvent &b) { return a.nTick < b.nTick; });
    return true;
}

// The --auto-* values fit the start mode: there is one, and the rate is
// in its range.
bool CheckAuto(Parser *pParser) {
    const SHELL_SETTINGS &shell = pParser->pArgs->shell;
    // Without an --auto-* option any start mode will do, off included.
    if (!pParser->pszAutoOption) return true;
    // Looked up only now because --mode may come after the --auto-* options.
    const SHELL_MODE *pMode = ShellMode(shell.nStartMode);
    // A mode without a rate description has no drops to set, so even --auto-size alone is refused.
    if (!pMode || !pMode->pszRate) {
        return Fail(pParser, std::string(pParser->pszAutoOption) +
                                 " sets the start mode's drops, and --mode off has none");
    }
    // ApplyAutoRate let through anything up to the largest rate of all modes. By the ranges in the
    // help, 40000 passes there for storm's sake but is refused here when the mode is rain, which
    // ends at 32768.
    if (shell.nAutoRate > pMode->nMostRate) {
        return Fail(pParser, "--auto-rate is " + std::string(pMode->pszRate) + ", 0 to " +
                                 std::to_string(pMode->nMostRate) + ", not " +
                                 std::to_string(shell.nAutoRate));
    }
    return true;
}

// The video options fit the output; the container's default codec if none.
bool CheckVideo(Parser *pParser) {
    RenderArgs *pArgs = pParser->pArgs;
    // A video container's codecs are in its row, its default first.
    const OutputKindInfo *pInfo = OutputKindInfoOf(pArgs->kind);
    // Null for an output that is not a video, which splits the checks below in two.
    const OutputKindInfo *pContainer = OutputKindIsVideo(*pInfo) ? pInfo : nullptr;
    // Comes before the video split because quality also applies to an output that is no video, a
    // lossy WebP.
    if (pArgs->nQuality >= 0 && !OutputKindTakesQuality(*pInfo)) {
        return Fail(pParser, "--quality applies to " +
                                 OutputKindEndingsWhere(OutputKindTakesQuality) + " output only");
    }
    if (!pContainer) {
        std::string sVideos = OutputKindEndingsWhere(OutputKindIsVideo);
        if (!pArgs->sCodec.empty()) return Fail(pParser, "--codec applies to " + sVideos + " only");
        if (pArgs->nBitrateKbps) return Fail(pParser, "--bitrate applies to " + sVideos + " only");
        return true;
    }
    // Both say how the video is to be coded, so only one may be given.
    if (pArgs->nQuality >= 0 && pArgs->nBitrateKbps) {
        return Fail(pParser, "--quality and --bitrate exclude each other");
    }
    // Two entries are read, so a video container's row must have at least two codecs.
    const char *const *apsz = pContainer->apszCodecs;
    // After success a video output therefore has a codec named, whether or not one was given.
    if (pArgs->sCodec.empty()) pArgs->sCodec = apsz[0];
    // A known codec can still be wrong for the container: by the help, vp9 belongs to .webm, so it
    // is refused with an .mp4 path.
    if (pArgs->sCodec != apsz[0] && pArgs->sCodec != apsz[1]) {
        return Fail(pParser, std::string(pContainer->pszEnding) + " holds " + apsz[0] + " or " +
                                 apsz[1] + ", not " + pArgs->sCodec);
    }
    return true;
}

// A script brings its own input, ticks and kernel: the options that set
// them (rows that exist) are refused beside it.
const char *const kScriptExcludes[] = {"--mode",           "--click",        "--right-click",
                                       "--wide",           "--ticks",        "--click-size",
                                       "--click-strength", "--auto-rate",    "--auto-size",
                                       "--auto-strength",  "--scale-to-area"};

// seen runs parallel to kOptions, one flag per row. Names are compared as text, so an option
// renamed in the table must be renamed in kScriptExcludes as well, or it would no longer be
// refused.
bool CheckScript(Parser *pParser, const std::vector<bool> &seen) {
    if (pParser->pArgs->sScript.empty()) return true;
    for (size_t i = 0; i < kOptionCount; ++i) {
        for (const char *pszName : kScriptExcludes) {
            if (seen[i] && std::strcmp(kOptions[i].pszName, pszName) == 0) {
                return Fail(pParser, std::string("--script excludes ") + pszName);
            }
        }
    }
    return true;
}

// What the options say together, once all are read.
bool CheckTogether(Parser *pParser, CliProgram program, const std::vector<bool> &seen) {
    // Comes first, so a script next to --ticks is reported as that clash even if --out is missing
    // too.
    if (!CheckScript(pParser, seen)) return false;
    for (size_t i = 0; i < kOptionCount; ++i) {
        if (Takes(kOptions[i], program) && kOptions[i].use == USE_REQUIRED && !seen[i]) {
            return Fail(pParser, std::string(kOptions[i].pszName) + " is required");
        }
    }
    // --wide sets the flag in RenderArgs through its row's pbSwitch; the shell settings have a
    // field of their own, which gets its value here.
    pParser->pArgs->shell.bWide = pParser->pArgs->bWide ? 1 : 0;
    // Runs in this order and stops at the first failure, so a single message is stored.
    return CheckAuto(pParser) && CheckVideo(pParser) && CheckEvents(pParser);
}

// pelluna's operand: one picture; after "--" even one that starts with a dash.
bool TakeOperand(Parser *pParser, const std::string &sArg) {
    std::string &sPicture = pParser->pArgs->sPicture;
    // The picture's own field shows whether an operand came before, which works because the
    // program with an operand has no --picture option.
    if (!sPicture.empty()) {
        return Fail(pParser, "one picture at most, not '" + sPicture + "' and '" + sArg + "'");
    }
    // Accepting it would look like no picture at all, and a second operand would then pass the
    // test above.
    if (sArg.empty()) return Fail(pParser, "the picture's name is empty");
    sPicture = sArg;
    return true;
}

}  // namespace

// Reads the arguments from left to right, applies each through its table row and checks the
// combination at the end. *pArgs is reset first, so its old contents are lost even if parsing
// fails, and after a failure it may hold the options applied so far. argv[0] is skipped.
bool ParseCommandLine(CliProgram program, int argc, const char *const *argv, RenderArgs *pArgs,
                      std::string *pError, RENDER_IS_FOLDER_FN pfnIsFolder) {
    *pArgs = RenderArgs();
    Parser parser;
    parser.pArgs = pArgs;
    parser.pError = pError;
    parser.pfnIsFolder = pfnIsFolder;
    // One flag per row of kOptions, used for repeated options here and for required and excluded
    // ones in the checks at the end.
    std::vector<bool> seen(kOptionCount, false);
    const bool bOperand = Program(program).pszOperand != nullptr;
    bool bOptions = true;  // until "--", where a program has an operand
    for (int i = 1; i < argc; ++i) {
        std::string sArg = argv[i];
        // Only the first "--" is a separator; a second one is taken as the picture's name. For a
        // program without an operand it falls through and is reported as an unknown option.
        if (bOperand && bOptions && sArg == "--") {
            bOptions = false;
            continue;
        }
        // A lone "-" counts as an operand, and so does an empty argument, which TakeOperand then
        // refuses with its own message.
        if (bOperand && (!bOptions || sArg.empty() || sArg[0] != '-' || sArg == "-")) {
            if (!TakeOperand(&parser, sArg)) return false;
            continue;
        }
        // Only long options are split, at the first equals sign: "--out=a=b.png" gives the name
        // "--out" and the value "a=b.png". With npos, substr below returns the whole argument.
        size_t nEquals = sArg.compare(0, 2, "--") == 0 ? sArg.find('=') : std::string::npos;
        std::string sName = sArg.substr(0, nEquals);
        const Option *pOption = Find(program, sName);
        if (!pOption) return Unknown(&parser, program, sArg, sName);
        // Find returned a pointer into the table, so the subtraction gives the row's index in
        // seen.
        size_t nRow = (size_t)(pOption - kOptions);
        if (seen[nRow] && pOption->use != USE_REPEAT) return Fail(&parser, sName + " given twice");
        seen[nRow] = true;
        std::string sValue;
        if (!pOption->pszValue) {
            // Even an empty value is refused for a switch, so "--wide=" fails.
            if (nEquals != std::string::npos) return Fail(&parser, sName + " takes no value");
        } else if (nEquals != std::string::npos) {
            // May be empty, as in "--script="; the apply function has to deal with that.
            sValue = sArg.substr(nEquals + 1);
        } else if (i + 1 < argc) {
            // The next argument is taken as it stands, even if it looks like an option: after
            // "--picture --out" the picture's name is "--out". The increment keeps the loop from
            // reading it again.
            sValue = argv[++i];
        } else {
            return Fail(&parser, sName + " needs a value");
        }
        // A row may have a switch, an apply function or both; they run in this order.
        if (pOption->pbSwitch) pArgs->*pOption->pbSwitch = true;
        if (pOption->pfnApply && !pOption->pfnApply(&parser, sValue)) return false;
        // Returns before the checks on the whole line, so --help works without the required --out.
        // Mistakes further left have already been reported by then, and what follows is not read.
        if (pOption->use == USE_ALONE) return true;
    }
    return CheckTogether(&parser, program, seen);
}

bool ParseRenderArgs(int argc, const char *const *argv, RenderArgs *pArgs, std::string *pError,
                     RENDER_IS_FOLDER_FN pfnIsFolder) {
    return ParseCommandLine(CLI_RENDER, argc, argv, pArgs, pError, pfnIsFolder);
}

// Separate from parsing because the picture's size is needed. Coordinates count from 0, so for a
// 320 x 224 picture x 319 passes and 320 does not. The first press outside is reported and ends
// the check.
bool CheckRenderClicks(const RenderArgs &args, int w, int h, std::string *pError) {
    for (const RenderEvent &event : args.events) {
        // Right presses have no position to test.
        if (event.bRight || (event.x < w && event.y < h)) continue;
        *pError = "--click " + std::to_string(event.nTick) + ":" + std::to_string(event.x) + "," +
                  std::to_string(event.y) + " is outside the " + std::to_string(w) + " x " +
                  std::to_string(h) + " picture";
        return false;
    }
    return true;
}

const char *CommandUsage(CliProgram program) {
    // Built on the first call and kept until the program ends, so the returned pointer stays valid
    // and the caller must not free it. The order matches kPrograms.
    static const std::string asUsage[] = {BuildUsage(kPrograms[0]), BuildUsage(kPrograms[1])};
    return asUsage[program == CLI_WINDOW ? 1 : 0].c_str();
}

const char *RenderUsage(void) { return CommandUsage(CLI_RENDER); }
