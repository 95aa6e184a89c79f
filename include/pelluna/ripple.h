// SPDX-License-Identifier: MIT
// Pelluna's ripple engine: an integer water surface bound to one picture and
// one window. Plain data plus free functions; every operation takes the
// record first, except the timer callback, which gets it as its timer id.
// All arithmetic is integer; heights wrap as 32-bit two's complement.
#ifndef PELLUNA_ENGINE_RIPPLE_H
#define PELLUNA_ENGINE_RIPPLE_H

#include "win32.h"

// State bits of RIPPLE::dwFlags.
#define RF_ACTIVE 0x1u    // step and render run (set by init and by every drop)
#define RF_RENDERED 0x2u  // an unforced present copies the frame
#define RF_AUTO 0x4u      // the tick runs the automatic mode
#define RF_WIDE 0x8u      // wide kernel; drops have half their vertical extent

// Automatic disturbance modes (RIPPLE::nAutoMode).
#define AUTO_OFF 0
#define AUTO_RAIN 1
#define AUTO_MOVER 2
#define AUTO_STORM 3

// Runs pfnBand(pArg, i) for every i below nBands, perhaps several at once on
// other threads, and returns when all of them have returned.
typedef void (*RIPPLE_BAND_FN)(void *pArg, LONG iBand);
typedef void (*RIPPLE_RUN_BANDS_FN)(void *pContext, LONG nBands, RIPPLE_BAND_FN pfnBand,
                                    void *pArg);

// One ripple surface. Zero-fill before the first RippleInit.
typedef struct tagRIPPLE {
    HWND hwnd;            // window owning the timer and showing the frame
    DWORD dwFlags;        // RF_* bits
    HDC hdcMem;           // memory DC holding hbmFrame for its whole life
    HBITMAP hbmFrame;     // screen-compatible nWidth x nHeight finished frame
    BYTE *pSrcBits;       // picture, 24-bit BGR rows top-down, nStride each; read-only
    BYTE *pDstBits;       // frame being composed, same layout
    LONG *pCurHeights;    // current heights, nWidth * nHeight, row-major
    LONG *pOldHeights;    // previous heights; the step writes here, then swaps
    LONG nWidth;          // pixels, >= 3
    LONG nHeight;         // pixels, >= 3
    LONG nStride;         // bytes per row: (nWidth * 3 + 3) & ~3
    LONG nAutoMode;       // AUTO_*
    LONG nAutoRate;       // rain: chance 1 in n; mover: speed; storm: drops per tick
    DWORD nAutoSize;      // rain, storm: unsigned bound; mover: drop size
    DWORD nAutoStrength;  // rain, storm: unsigned bound; mover: drop strength
    LONG xMover;          // moving source position, cells
    LONG yMover;
    LONG vxMover;  // moving source velocity, cells per move
    LONG vyMover;
    LONG nMoverTicks;  // ticks spent in mover mode over the record's life
    BITMAPINFO bmi;    // 24-bit top-down descriptor of pSrcBits / pDstBits
    // Private fields, below the specified ones.
    DWORD *pStillPixels;              // the picture as still water shows it (ring as is, inside
                                      // smoothed), 0x00RRGGBB per pixel, row-major; made by init
    RIPPLE_RUN_BANDS_FN pfnRunBands;  // RippleSetBandRunner; NULL: one band, this thread
    void *pRunBandsContext;           // first argument of pfnRunBands
    LONG nBands;                      // row bands per tick while pfnRunBands is set
    // Takes every drop in place of the current map while set (ripple_drop.h).
    void (*pfnDropSink)(void *pContext, int x, int y, int nSize, int nStrength);
    void *pDropSinkContext;  // first argument of pfnDropSink
} RIPPLE;

// Advances the water one step (both kernels); no-op while RF_ACTIVE is clear.
void RippleStep(RIPPLE *pRipple);

// Sets a disc of diameter nSize around (x, y) to nStrength; any values.
void RippleDrop(RIPPLE *pRipple, int x, int y, int nSize, int nStrength);

// Composes the refracted frame into pDstBits and hands it to hbmFrame.
void RippleRender(RIPPLE *pRipple);

// Copies the frame to hdc at (0, 0) when bForce or RF_RENDERED is set.
void RipplePresent(RIPPLE *pRipple, HDC hdc, BOOL bForce);

// One draw of the per-thread generator modulo n; 0 without drawing if n = 0.
UINT RippleRandom(RIPPLE *pRipple, UINT n);

// Selects the automatic disturbance; takes effect on the next tick.
void RippleSetAuto(RIPPLE *pRipple, int nMode, int nRate, int nSize, int nStrength);

// Timer callback: idEvent is the RIPPLE's address. Step, render, present, drops.
VOID CALLBACK RippleTimerProc(HWND hwnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);

// Builds a surface from hbmPicture for hwnd and starts its timer (uPeriod ms).
// Returns 0 on success, 1 on failure (nothing held, no timer).
int RippleInit(RIPPLE *pRipple, HWND hwnd, HBITMAP hbmPicture, UINT uPeriod, BOOL bWide);

// Releases everything the record owns and stops its timer; safe to repeat.
void RippleFree(RIPPLE *pRipple);

// Runs each later tick's step and render as nBands row bands through
// pfnRunBands(pContext, ...), which may run them on several threads at once;
// NULL runs one band on the calling thread. Every band count gives the same
// heights and frames.
void RippleSetBandRunner(RIPPLE *pRipple, RIPPLE_RUN_BANDS_FN pfnRunBands, void *pContext,
                         LONG nBands);

#endif  // PELLUNA_ENGINE_RIPPLE_H
