// main() of the native desktop program: answers --help and --version on
// standard output without touching the display; anything else starts the
// window through WinMain, as the Windows loader would.
#include <stdio.h>
#include <string.h>

#include "entry.h"
#include "pelluna_version.h"
#include "ripple_simd.h"

namespace {

const char kUsage[] =
    "usage: pelluna [--help] [--version]\n"
    "\n"
    "Shows a picture in a small topmost window and animates water over it,\n"
    "with rain falling from the start.\n"
    "\n"
    "  left click     a drop where the pointer is\n"
    "  right click    the next automatic mode: rain, storm, moving source, off\n"
    "  Escape, close  quit\n"
    "\n"
    "  --help         show this text\n"
    "  --version      show the name, the version and the engine's instruction set\n"
    "\n"
    "Needs an X11 or Wayland display (SDL_VIDEODRIVER=x11 keeps the window\n"
    "above the others under Wayland). Exit codes: 0 ended, 1 no display.\n";

}  // namespace

int main(int argc, char **argv) {
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        printf("pelluna (Pelluna) %s\nengine: %s\n%s\n", PELLUNA_VERSION, RippleSimdName(),
               PELLUNA_COPYRIGHT);
        return 0;
    }
    return PlatformStartWinMain(argc, argv);
}
