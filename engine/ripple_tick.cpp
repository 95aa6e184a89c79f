// SPDX-License-Identifier: MIT
// The timer tick and the automatic disturbance: rain, a moving source, storm.
#include "pelluna/ripple.h"
#include "ripple_pass.h"
#include "ripple_tick.h"
#include "wrap32.h"

namespace {

// A nonzero rate n lets a drop fall when a draw from 0 to n - 1 gives 0, about one tick in n. Rate
// 0 drops on every tick and skips that draw.
void RainTick(RIPPLE *p) {
    if (p->nAutoRate != 0 && RippleRandom(p, (UINT)p->nAutoRate) != 0) return;
    // Each draw is its own statement: the order of draws is part of the result.
    UINT x = RippleRandom(p, (UINT)p->nWidth - 1u);
    // The remainder is taken by H - 1, so the last row is never a centre: height 100 gives 0 to
    // 98.
    UINT y = RippleRandom(p, (UINT)p->nHeight - 1u);
    UINT uSize = RippleRandom(p, p->nAutoSize);
    UINT uStrength = RippleRandom(p, p->nAutoStrength) + 50u;
    RippleDrop(p, (int)x, (int)y, (int)uSize, (int)uStrength);
}

// Lets nAutoRate drops fall per tick, none if it is zero or negative. Unlike rain, the strength
// has no floor of 50.
void StormTick(RIPPLE *p) {
    for (LONG i = 0; i < p->nAutoRate; ++i) {
        UINT x = RippleRandom(p, (UINT)p->nWidth - 1u);
        UINT y = RippleRandom(p, (UINT)p->nHeight - 1u);
        UINT uSize = RippleRandom(p, p->nAutoSize);
        UINT uStrength = RippleRandom(p, p->nAutoStrength);
        RippleDrop(p, (int)x, (int)y, (int)uSize, (int)uStrength);
    }
}

// One reflection per move: past the far edge e the position becomes 2e - pos.
void Reflect(LONG *pPos, LONG *pVel, LONG nLimit) {
    // With nLimit 100, position 103 becomes 99 + 99 - 103 = 95 and -4 becomes 4; the velocity
    // changes sign in both cases.
    if (*pPos < 0) {
        *pPos = WrapNeg(*pPos);
        *pVel = WrapNeg(*pVel);
    } else if (*pPos > nLimit - 1) {
        *pPos = WrapSub(WrapAdd(nLimit - 1, nLimit - 1), *pPos);
        *pVel = WrapNeg(*pVel);
    }
}

void MoverTick(RIPPLE *p) {
    p->nMoverTicks = WrapAdd(p->nMoverTicks, 1);
    if ((U32(p->nMoverTicks) & 1u) == 0) return;  // moves on every second tick
    p->xMover = WrapAdd(p->xMover, p->vxMover);
    p->yMover = WrapAdd(p->yMover, p->vyMover);
    Reflect(&p->xMover, &p->vxMover, p->nWidth);
    Reflect(&p->yMover, &p->vyMover, p->nHeight);
    RippleDrop(p, p->xMover, p->yMover, (int)p->nAutoSize, (int)p->nAutoStrength);
}

}  // namespace

// nRate depends on the mode: the odds for rain, the drops per tick for storm, the velocity along
// both axes for the mover.
void RippleSetAuto(RIPPLE *pRipple, int nMode, int nRate, int nSize, int nStrength) {
    if (nMode == AUTO_OFF) {
        pRipple->dwFlags &= ~RF_AUTO;
        pRipple->nAutoMode = AUTO_OFF;
        return;
    }
    if (nMode == AUTO_MOVER) {
        pRipple->vxMover = nRate;
        pRipple->vyMover = nRate;
        // x is drawn before y; swapping the two would change the start position that a given
        // generator state yields.
        pRipple->xMover = (LONG)RippleRandom(pRipple, (UINT)pRipple->nWidth - 1u);
        pRipple->yMover = (LONG)RippleRandom(pRipple, (UINT)pRipple->nHeight - 1u);
    }
    pRipple->nAutoMode = nMode;
    pRipple->nAutoRate = nRate;
    pRipple->nAutoSize = (DWORD)nSize;
    pRipple->nAutoStrength = (DWORD)nStrength;
    pRipple->dwFlags |= RF_AUTO;
}

VOID CALLBACK RippleTimerProc(HWND hwnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime) {
    (void)hwnd;
    (void)uMsg;
    (void)dwTime;
    RIPPLE *p = (RIPPLE *)idEvent;
    RippleStepRender(p);  // RippleStep, then RippleRender
    if (p->dwFlags & RF_RENDERED) {
        HDC hdc = GetDC(p->hwnd);
        RipplePresent(p, hdc, FALSE);
        ReleaseDC(p->hwnd, hdc);
    }
    // Drops come after the step and the present, so they enter the current map now and first show
    // in the next tick's frame.
    RippleTickDrops(p);
}

void RippleTickDrops(RIPPLE *p) {
    if (!(p->dwFlags & RF_AUTO)) return;
    switch (p->nAutoMode) {
    case AUTO_RAIN: RainTick(p); break;
    case AUTO_MOVER: MoverTick(p); break;
    case AUTO_STORM: StormTick(p); break;
    default: break;
    }
}
