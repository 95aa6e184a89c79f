// SPDX-License-Identifier: MIT
// The shell's drops and modes in one place: the click's drop, the automatic
// modes' names, presets and right-button cycle, and their scaling to a
// picture's area. The shell, pelluna-render, pelluna and the web module all
// read them here; the web build writes them into the module's options.mjs.
#ifndef PELLUNA_APP_SHELL_PRESETS_H
#define PELLUNA_APP_SHELL_PRESETS_H

#include <stdint.h>

// One call of RippleSetAuto: mode (AUTO_*), rate, size, strength.
struct SHELL_AUTO {
    int nMode;
    int32_t nRate;
    int32_t nSize;
    int32_t nStrength;
};

// The left click's drop.
const int32_t kShellClickSize = 10;
const int32_t kShellClickStrength = 500;

// One automatic mode: its name (what --mode and the web module's mode
// take), its preset, where a right click moves on to, and what the rate
// counts in it, up to the most --auto-rate takes.
struct SHELL_MODE {
    const char *pszName;
    SHELL_AUTO preset;    // preset.nMode: the mode's AUTO_* value
    int nNext;            // AUTO_*
    const char *pszRate;  // null: off has no drops
    int32_t nMostRate;
};

// The modes, by AUTO_* value.
extern const SHELL_MODE kShellModes[];
extern const int kShellModeCount;

// The row of mode (AUTO_*), or null.
const SHELL_MODE *ShellMode(int nMode);

// The row named pszName, or null.
const SHELL_MODE *ShellModeNamed(const char *pszName);

// The mode i right clicks after start-up reach, 0 <= i < kShellModeCount:
// rain, storm, mover, off; AUTO_OFF for any other i.
int ShellModeInCycle(int i);

// The preset of mode (AUTO_*); the zeros of AUTO_OFF for any other value.
SHELL_AUTO ShellAutoPreset(int nMode);

// The mode a right click moves on to from nMode: off → rain → storm →
// mover → off; any other value goes to off.
int ShellNextMode(int nMode);

// The area a preset is made for: the embedded picture's 320 x 224.
const int64_t kShellPresetArea = 320 * 224;

// auto scaled to a cx x cy picture so that it looks as it does on the
// embedded one: storm's drops per tick by the area's ratio, every mode's
// drop size by its square root, each rounded to nearest, at least 1 and
// at most INT32_MAX. Rain's rate (a chance per tick), the mover's speed
// and every strength stay; AUTO_OFF and unknown modes come back as given.
SHELL_AUTO ShellScaleToArea(SHELL_AUTO autoCall, int32_t cx, int32_t cy);

// What a program's own command line asks of the shell (the stand-in's
// programs; Windows has none). The hook PlatformShellSettings hands it over.
struct SHELL_SETTINGS {
    int bWide;           // the wide kernel
    int nStartMode;      // AUTO_*: the mode after start-up
    int32_t nClickSize;  // the left click's drop
    int32_t nClickStrength;
    int32_t nAutoRate;  // for nStartMode, instead of its preset; -1: the preset's
    int32_t nAutoSize;
    int32_t nAutoStrength;
    int bScaleToArea;  // the presets by ShellScaleToArea
};

// The shell's specified behaviour: rain, its presets, the click's drop.
SHELL_SETTINGS ShellDefaultSettings(void);

// The call that starts nMode under settings on a cx x cy picture.
SHELL_AUTO ShellAutoFor(const SHELL_SETTINGS &settings, int nMode, int32_t cx, int32_t cy);

// Right clicks from rain, the mode after start-up, to nMode (0 to 3).
int ShellClicksToMode(int nMode);

#endif  // PELLUNA_APP_SHELL_PRESETS_H
