// SPDX-License-Identifier: MIT
// main() of the native desktop program: answers --help and --version on
// standard output and refuses a bad command line or picture without
// touching the display; otherwise starts the window through WinMain, as
// the Windows loader would, showing PICTURE (if given) for the embedded one
// and handing the shell the options' settings through the platform's hook.
#include <stdio.h>
#include <string.h>

#include <string>

#include "pelluna/entry.h"
#include "pelluna_version.h"
#include "picture_fit.h"
#include "picture_load.h"
#include "picture_resource.h"
#include "render_args.h"
#include "pelluna/ripple_simd.h"
#include "pelluna/sdl2_desktop.h"

namespace {

int Refuse(const std::string &sWhy) {
    fprintf(stderr, "pelluna: %s\ntry 'pelluna --help'\n", sWhy.c_str());
    return 2;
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
    Sdl2SetBitmapResource(kPictureResource, picture.nWidth, picture.nHeight, picture.bgr.data(),
                          picture.nStride);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    static RenderArgs args;  // the shell reads its settings for as long as it runs
    std::string sError;
    if (!ParseCommandLine(CLI_WINDOW, argc, argv, &args, &sError)) return Refuse(sError);
    if (args.bHelp) {
        fputs(CommandUsage(CLI_WINDOW), stdout);
        return 0;
    }
    if (args.bVersion) {
        printf("pelluna (Pelluna) %s\nengine: %s\n%s\n", PELLUNA_VERSION, RippleSimdName(),
               PELLUNA_COPYRIGHT);
        return 0;
    }
    if (!args.sPicture.empty()) {
        int nExit = UsePicture(args.sPicture.c_str());
        if (nExit != 0) return nExit;
    }
    PlatformSetShellSettings(&args.shell);
    // WinMain takes its command line and ignores it.
    return PlatformStartWinMain(argc, argv);
}
