// SPDX-License-Identifier: MIT
// Prints what the module's options.mjs takes from the shell's table, one
// NAME=TEXT a line for make-options.js: the modes by number, the right
// button's cycle from start-up, and the left click's drop as the defaults
// of dropSize and dropStrength. Built for node by the web build.
#include <stdio.h>

#include "shell_presets.h"

int main(void) {
    printf("MODES=export const MODES = {");
    for (int i = 0; i < kShellModeCount; ++i) {
        printf("%s%s: %d", i ? ", " : "", kShellModes[i].pszName, kShellModes[i].preset.nMode);
    }
    printf("};\nNEXT_MODE=export const NEXT_MODE = {");
    for (int i = 0; i < kShellModeCount; ++i) {
        const SHELL_MODE *pMode = ShellMode(ShellModeInCycle(i));
        printf("%s%s: '%s'", i ? ", " : "", pMode->pszName, ShellMode(pMode->nNext)->pszName);
    }
    printf("};\nCLICK_SIZE=%d\nCLICK_STRENGTH=%d\n", (int)kShellClickSize,
           (int)kShellClickStrength);
    return 0;
}
