// SPDX-License-Identifier: MIT
// The kernel harness: every path of every group (the engine's kernel sets,
// the platform's row converters, the web's RGBA converter) run against its
// reference on the same inputs, and with --bench timed side by side. Which
// groups a build has is its groups_*.cpp.
#ifndef PELLUNA_TESTS_CHECKASM_H
#define PELLUNA_TESTS_CHECKASM_H

#include <functional>
#include <string>

struct CHECKASM_GROUP {
    const char *pszName;
    void (*pfnCheck)(void);  // CheckasmResult once per path
    void (*pfnBench)(void);  // CheckasmTime once per path, the reference first
};

// This build's groups, and the paths it must have ("group path"), each
// ending with NULL: a build that lost one fails.
extern const CHECKASM_GROUP *const g_apCheckasmGroups[];
extern const char *const g_apszCheckasmRequired[];

// Path pszPath of the current group was run on nCases inputs; sFirst is
// the first difference from the reference ("" when there was none).
void CheckasmResult(const char *pszPath, int nCases, const std::string &sFirst);

// Times fn (one call does nUnits units, e.g. pixels) and prints it with
// its ratio to the reference: the group's first path, or the first after
// CheckasmReference().
void CheckasmTime(const char *pszPath, double nUnits, const char *pszUnit,
                  const std::function<void()> &fn);
void CheckasmReference(void);

#endif  // PELLUNA_TESTS_CHECKASM_H
