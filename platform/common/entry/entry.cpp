// SPDX-License-Identifier: MIT
// The stand-in's start-up code: the arguments joined into one command line
// for WinMain, the way the Windows loader passes them.
#include "pelluna/entry.h"

#include <string>

#include "pelluna/win32.h"

int PlatformStartWinMain(int argc, char **argv) {
    std::string strCmdLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) strCmdLine += ' ';
        strCmdLine += argv[i];
    }
    return WinMain(GetModuleHandleA(NULL), NULL, &strCmdLine[0], SW_SHOWDEFAULT);
}
