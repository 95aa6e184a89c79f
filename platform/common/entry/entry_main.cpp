// SPDX-License-Identifier: MIT
// main() for programs built on the stand-in that take no options of their own.
#include "pelluna/entry.h"

int main(int argc, char **argv) { return PlatformStartWinMain(argc, argv); }
