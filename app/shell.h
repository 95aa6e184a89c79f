// SPDX-License-Identifier: MIT
// The demonstration's shell: entry point, window procedure, the one surface.
#ifndef PELLUNA_APP_SHELL_H
#define PELLUNA_APP_SHELL_H

#include "pelluna/ripple.h"

// The process's only ripple surface; zero-filled until WM_CREATE.
extern RIPPLE g_Ripple;

// Window procedure of the "Pelluna" class.
LRESULT CALLBACK MainWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

#endif  // PELLUNA_APP_SHELL_H
