// SPDX-License-Identifier: MIT
// WinMain for the entry test: succeeds only if main() passed the module
// handle, the joined command line and SW_SHOWDEFAULT.
#include <string.h>

#include "pelluna/win32.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd) {
    bool bOk = hInstance == GetModuleHandleA(NULL) && hInstance != NULL && hPrevInstance == NULL &&
               strcmp(lpCmdLine, "alpha beta") == 0 && nShowCmd == SW_SHOWDEFAULT;
    return bOk ? 0 : 1;
}
