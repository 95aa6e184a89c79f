// SPDX-License-Identifier: MIT
// A clean headless platform per test, a window class whose procedure
// records every message, and pixel helpers.
#ifndef PELLUNA_TESTS_PLATFORM_FIXTURE_H
#define PELLUNA_TESTS_PLATFORM_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "pelluna/headless.h"
#include "pelluna/win32.h"

// What the recording window procedure saw, and an optional handler that
// may answer a message itself (return true and set *pResult).
struct MESSAGE_LOG {
    std::vector<UINT> msgs;
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT *)> handler;
};
extern MESSAGE_LOG g_log;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Checks that a test gives back every GDI object and heap block it took.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers "TestWindow" (white background, RecordingProc) on first use
    // and creates a window of it.
    HWND MakeWindow(DWORD dwStyle, int x, int y, int cx, int cy, DWORD dwExStyle = 0);

    // Pumps messages until the queue would have to wait; returns how many were dispatched.
    int Pump(void);

private:
    bool bClassRegistered_ = false;
};

// A bitmap whose pixel (x, y) is fn(x, y) (0x00RRGGBB); caller deletes it.
HBITMAP MakePatternBitmap(int w, int h, const std::function<uint32_t(int, int)> &fn);

// All pixels of a bitmap (rows top-down) or of a window's client area, 0x00RRGGBB.
std::vector<uint32_t> ReadBitmap(HBITMAP hbm, int w, int h);
std::vector<uint32_t> ReadClient(HWND hwnd);

#endif  // PELLUNA_TESTS_PLATFORM_FIXTURE_H
