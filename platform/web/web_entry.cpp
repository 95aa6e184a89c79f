// SPDX-License-Identifier: MIT
// The page's start-up code: main() has the page check the input record,
// hands the program to WinMain as the Windows loader would and shows the
// page the exit code when it returns.
#include "pelluna/entry.h"
#include "web_internal.h"

int main(int argc, char **argv) {
    WebCheckInputLayout();
    int nExitCode = PlatformStartWinMain(argc, argv);
    pelluna_web_ended(nExitCode);
    return nExitCode;
}
