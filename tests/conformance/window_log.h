// SPDX-License-Identifier: MIT
// A window class whose procedure writes the messages it gets into the
// transcript, and a pump that dispatches until the queue is drained.
#ifndef PELLUNA_TESTS_CONFORMANCE_WINDOW_LOG_H
#define PELLUNA_TESTS_CONFORMANCE_WINDOW_LOG_H

#include "pelluna/win32.h"

const UINT kAppMessage = 0x8001;  // WM_APP + 1

// A scene's own answer to a message: true (and *pResult) to answer it
// instead of the default handling. The message is logged either way.
typedef bool (*ANSWER)(HWND, UINT, WPARAM, LPARAM, LRESULT *pResult);
extern ANSWER g_answer;
extern bool g_bQuiet;           // log nothing
extern bool g_bPaintBlack;      // WM_PAINT fills the whole client black
extern bool g_bKeepSysCommand;  // WM_SYSCOMMAND stops at the log

void RegisterLogClass(const char *pszName, UINT uStyle);

// The name of a message the stand-in knows, or "other".
const char *MessageName(UINT uMsg);

// Writes pszLabel, then dispatches every message until none is left but
// timers (ended by a timer of its own on a window of its own).
void PumpLogged(const char *pszLabel);

void DestroyWindowQuietly(HWND hwnd);

#endif  // PELLUNA_TESTS_CONFORMANCE_WINDOW_LOG_H
