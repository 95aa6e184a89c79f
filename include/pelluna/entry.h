// SPDX-License-Identifier: MIT
// The stand-in's start-up code, for a main() that first looks at its
// arguments itself. Defined in platform/common/entry/entry.cpp, in every
// back end; in-tree only, not installed.
#ifndef PELLUNA_PLATFORM_ENTRY_H
#define PELLUNA_PLATFORM_ENTRY_H

// Hands the program to WinMain the way the Windows loader would: the
// module handle, the arguments after argv[0] joined by single spaces into
// one command line, and SW_SHOWDEFAULT. Returns WinMain's result.
int PlatformStartWinMain(int argc, char **argv);

#endif  // PELLUNA_PLATFORM_ENTRY_H
