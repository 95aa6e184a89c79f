// SPDX-License-Identifier: MIT
// A surface's recording: every input that entered its engine, each with the
// tick it came after, in the order it came, up to a bound. Once the bound
// is met the recording stops for good and says so; nothing is dropped
// from its middle.
#ifndef PELLUNA_PLATFORM_WEB_MODULE_RECORD_H
#define PELLUNA_PLATFORM_WEB_MODULE_RECORD_H

#include <stdint.h>

// MODULE_EVENT::nKind.
#define ME_DROP 0   // x, y, size, strength
#define ME_MODE 1   // x: AUTO_*, set with its preset
#define ME_PAUSE 2  // nothing enters the engine; kept for the page's story
#define ME_PLAY 3

// Six int32 a record, as the page reads them from wasm memory.
struct MODULE_EVENT {
    uint32_t nTick;
    int32_t nKind;
    int32_t x;
    int32_t y;
    int32_t nSize;
    int32_t nStrength;
};

// Most ticks one recorded surface runs: what pelluna-render replays.
const uint32_t kRecordMaxTicks = 1000000;

struct MODULE_RECORD {
    MODULE_EVENT *pEvents;  // from malloc; nEvents of them
    uint32_t nEvents;
    uint32_t nRoom;       // events pEvents has room for
    uint32_t nMaxEvents;  // 0: not recording
    uint32_t nTicks;      // ticks recorded: the surface's, until the recording stopped
    int bStopped;         // the bound was met (or memory ran out) at tick nTicks
};

#endif  // PELLUNA_PLATFORM_WEB_MODULE_RECORD_H
