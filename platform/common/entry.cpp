// The stand-in's start-up code: main() hands the program to WinMain the way
// the Windows loader would, with the arguments joined into one command line.
#include <string>

#include "win32.h"

int main(int argc, char **argv) {
    std::string strCmdLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) strCmdLine += ' ';
        strCmdLine += argv[i];
    }
    return WinMain(GetModuleHandleA(NULL), NULL, &strCmdLine[0], SW_SHOWDEFAULT);
}
