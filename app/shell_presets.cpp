// SPDX-License-Identifier: MIT
// The modes and their presets as the window shows them at 320 x 224, and
// their scaling.
#include "shell_presets.h"

#include "pelluna/ripple.h"

#include <string.h>

namespace {

// The mode after start-up.
const int kStartMode = AUTO_RAIN;

}  // namespace

// By AUTO_* value. The right button's cycle from start-up: rain, storm,
// mover, off.
const SHELL_MODE kShellModes[] = {
    {"off", {AUTO_OFF, 0, 0, 0}, AUTO_RAIN, nullptr, 0},
    {"rain", {AUTO_RAIN, 4, 6, 500}, AUTO_STORM, "rain's one chance in N", 32768},
    {"mover", {AUTO_MOVER, 4, 2, 180}, AUTO_OFF, "the mover's speed", 16384},
    {"storm", {AUTO_STORM, 250, 6, 12}, AUTO_MOVER, "storm's drops per tick", 1000000},
};
const int kShellModeCount = (int)(sizeof(kShellModes) / sizeof(kShellModes[0]));

namespace {

const uint64_t kInt32Max = 0x7FFFFFFFu;

// a * b, or UINT64_MAX where it would not fit.
uint64_t SaturatedProduct(uint64_t a, uint64_t b) {
    if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
    return a * b;
}

uint64_t NotNegative(int32_t n) { return n < 0 ? 0 : (uint64_t)n; }

int32_t AtLeastOne(uint64_t n) {
    if (n < 1) return 1;
    return n > kInt32Max ? (int32_t)kInt32Max : (int32_t)n;
}

// floor(sqrt(n)).
uint64_t IntegerSquareRoot(uint64_t n) {
    uint64_t r = 0;
    for (uint64_t bit = (uint64_t)1 << 62; bit != 0; bit >>= 2) {
        if (n >= r + bit) {
            n -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
    }
    return r;
}

// max(1, (rate·A + A0/2) / A0).
int32_t ScaleRate(int32_t nRate, uint64_t nArea) {
    uint64_t n = SaturatedProduct(NotNegative(nRate), nArea);
    if (n == UINT64_MAX) return (int32_t)kInt32Max;
    return AtLeastOne((n + (uint64_t)kShellPresetArea / 2) / (uint64_t)kShellPresetArea);
}

// max(1, sqrt(size²·A / A0) rounded to nearest). With P = size²·A =
// q·A0 + r and n = isqrt(q), n + 1/2 ≤ sqrt(P / A0) when n² + n < q, or
// when n² + n = q and 4r ≥ A0: (2n + 1)²·A0 ≤ 4P written without 4P.
int32_t ScaleSize(int32_t nSize, uint64_t nArea) {
    uint64_t nSquare = NotNegative(nSize) * NotNegative(nSize);
    uint64_t p = SaturatedProduct(nSquare, nArea);
    if (p == UINT64_MAX) return (int32_t)kInt32Max;
    uint64_t q = p / (uint64_t)kShellPresetArea, r = p % (uint64_t)kShellPresetArea;
    uint64_t n = IntegerSquareRoot(q);
    uint64_t nEdge = n * n + n;
    if (nEdge < q || (nEdge == q && 4 * r >= (uint64_t)kShellPresetArea)) ++n;
    return AtLeastOne(n);
}

}  // namespace

const SHELL_MODE *ShellMode(int nMode) {
    for (const SHELL_MODE &mode : kShellModes) {
        if (mode.preset.nMode == nMode) return &mode;
    }
    return nullptr;
}

const SHELL_MODE *ShellModeNamed(const char *pszName) {
    for (const SHELL_MODE &mode : kShellModes) {
        if (strcmp(mode.pszName, pszName) == 0) return &mode;
    }
    return nullptr;
}

int ShellModeInCycle(int i) {
    if (i < 0 || i >= kShellModeCount) return AUTO_OFF;
    int nMode = kStartMode;
    while (i-- > 0) nMode = ShellNextMode(nMode);
    return nMode;
}

SHELL_AUTO ShellAutoPreset(int nMode) {
    const SHELL_MODE *pMode = ShellMode(nMode);
    return (pMode ? pMode : ShellMode(AUTO_OFF))->preset;
}

int ShellNextMode(int nMode) {
    const SHELL_MODE *pMode = ShellMode(nMode);
    return pMode ? pMode->nNext : AUTO_OFF;
}

int ShellClicksToMode(int nMode) {
    for (int i = 0; i < kShellModeCount; ++i) {
        if (ShellModeInCycle(i) == nMode) return i;
    }
    return 0;
}

SHELL_AUTO ShellScaleToArea(SHELL_AUTO autoCall, int32_t cx, int32_t cy) {
    if (autoCall.nMode != AUTO_RAIN && autoCall.nMode != AUTO_STORM &&
        autoCall.nMode != AUTO_MOVER) {
        return autoCall;
    }
    uint64_t nArea = NotNegative(cx) * NotNegative(cy);
    if (autoCall.nMode == AUTO_STORM) autoCall.nRate = ScaleRate(autoCall.nRate, nArea);
    autoCall.nSize = ScaleSize(autoCall.nSize, nArea);
    return autoCall;
}

SHELL_SETTINGS ShellDefaultSettings(void) {
    SHELL_SETTINGS settings = {};
    settings.nStartMode = kStartMode;
    settings.nClickSize = kShellClickSize;
    settings.nClickStrength = kShellClickStrength;
    settings.nAutoRate = settings.nAutoSize = settings.nAutoStrength = -1;
    return settings;
}

SHELL_AUTO ShellAutoFor(const SHELL_SETTINGS &settings, int nMode, int32_t cx, int32_t cy) {
    SHELL_AUTO autoCall = ShellAutoPreset(nMode);
    if (settings.bScaleToArea) autoCall = ShellScaleToArea(autoCall, cx, cy);
    if (nMode != settings.nStartMode || nMode == AUTO_OFF) return autoCall;
    if (settings.nAutoRate >= 0) autoCall.nRate = settings.nAutoRate;
    if (settings.nAutoSize >= 0) autoCall.nSize = settings.nAutoSize;
    if (settings.nAutoStrength >= 0) autoCall.nStrength = settings.nAutoStrength;
    return autoCall;
}
