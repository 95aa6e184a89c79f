// main() of the native desktop program: answers --help and --version on
// standard output and refuses a bad command line or picture without
// touching the display; otherwise starts the window through WinMain, as
// the Windows loader would, showing PICTURE (if given) for the embedded one.
#include <stdio.h>
#include <string.h>

#include <string>

#include "pelluna/entry.h"
#include "option_suggest.h"
#include "pelluna_version.h"
#include "picture_fit.h"
#include "picture_load.h"
#include "pelluna/ripple_simd.h"
#include "pelluna/sdl2_desktop.h"

namespace {

const char kUsage[] =
    "usage: pelluna [PICTURE]\n"
    "       pelluna --help | --version\n"
    "\n"
    "Shows a picture in a small topmost window and animates water over it,\n"
    "with rain falling from the start.\n"
    "\n"
    "  PICTURE        show this picture instead of the embedded one: PNG, JPEG,\n"
    "                 GIF, WebP, BMP or binary PPM/PGM, at least 3 x 3; one\n"
    "                 larger than the screen's work area is scaled down to fit,\n"
    "                 keeping its aspect\n"
    "  left click     a drop where the pointer is\n"
    "  right click    the next automatic mode: rain, storm, moving source, off\n"
    "  Escape, close  quit\n"
    "\n"
    "  -h, --help     show this text\n"
    "  --version      show the name, the version and the engine's instruction set\n"
    "\n"
    "Needs an X11 or Wayland display (SDL_VIDEODRIVER=x11 keeps the window\n"
    "above the others under Wayland). Exit codes: 0 ended, 1 no display,\n"
    "2 bad command line or picture.\n";

// The name the embedded picture is loaded by.
const char kPictureName[] = "VESK";

int Refuse(const std::string &sWhy) {
    fprintf(stderr, "pelluna: %s\ntry 'pelluna --help'\n", sWhy.c_str());
    return 2;
}

// What the command line asks for; nExit >= 0 when main is done already.
struct NativeArgs {
    const char *pszPicture = nullptr;
    int nExit = -1;
};

NativeArgs ParseArgs(int argc, char **argv) {
    NativeArgs args;
    bool bOptions = true;  // until "--"
    for (int i = 1; i < argc && args.nExit < 0; ++i) {
        const char *psz = argv[i];
        if (bOptions && strcmp(psz, "--") == 0) {
            bOptions = false;
        } else if (bOptions && (strcmp(psz, "--help") == 0 || strcmp(psz, "-h") == 0)) {
            fputs(kUsage, stdout);
            args.nExit = 0;
        } else if (bOptions && strcmp(psz, "--version") == 0) {
            printf("pelluna (Pelluna) %s\nengine: %s\n%s\n", PELLUNA_VERSION, RippleSimdName(),
                   PELLUNA_COPYRIGHT);
            args.nExit = 0;
        } else if (bOptions && psz[0] == '-' && psz[1] != '\0') {
            std::string sName(psz, strcspn(psz, "="));
            const char *pszNear = NearestOption(sName, {"--help", "--version"});
            args.nExit = Refuse("unknown option '" + sName + "'" +
                                (pszNear ? "; did you mean " + std::string(pszNear) + "?" : ""));
        } else if (args.pszPicture) {
            args.nExit = Refuse("one picture at most, not '" + std::string(args.pszPicture) +
                                "' and '" + psz + "'");
        } else {
            args.pszPicture = psz;
        }
    }
    return args;
}

// Reads the picture, fits it to the work area and serves it for the
// embedded one; exit code 2 with the reason if it cannot be shown.
int UsePicture(const char *pszPath) {
    Picture picture;
    std::string sError;
    if (!LoadPicture(pszPath, &picture, &sError)) {
        fprintf(stderr, "pelluna: %s\n", sError.c_str());
        return 2;
    }
    int cx, cy;
    Sdl2WorkArea(&cx, &cy);
    // The window adds a one-pixel border on each side and is placed by
    // centring the picture alone: four pixels less keep all of it on screen.
    if (!FitPicture(&picture, cx - 4, cy - 4)) {
        fprintf(stderr, "pelluna: %s could not be scaled to the screen\n", pszPath);
        return 2;
    }
    Sdl2SetBitmapResource(kPictureName, picture.nWidth, picture.nHeight, picture.bgr.data(),
                          picture.nStride);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    NativeArgs args = ParseArgs(argc, argv);
    if (args.nExit >= 0) return args.nExit;
    if (args.pszPicture) {
        int nExit = UsePicture(args.pszPicture);
        if (nExit != 0) return nExit;
    }
    // WinMain takes its command line and ignores it.
    return PlatformStartWinMain(argc, argv);
}
