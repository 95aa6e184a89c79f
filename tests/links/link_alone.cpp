// SPDX-License-Identifier: MIT
// A program that is nothing but the libraries it links: each link_alone_*
// target pulls in every object of one library and links only what that
// library declares, so a symbol it takes from an undeclared library is an
// undefined reference here. WinMain is what every platform library asks of
// the program.
#include "pelluna/win32.h"

// Weak: a library that brings the shell brings its WinMain, which wins.
__attribute__((weak)) int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance,
                                         LPSTR lpCmdLine, int nCmdShow) {
    (void)hInstance;
    (void)hPrevInstance;
    (void)lpCmdLine;
    (void)nCmdShow;
    return 0;
}

int main() { return 0; }
