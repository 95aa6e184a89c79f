// SPDX-License-Identifier: MIT
// The PNG picture decoder on any bytes; png_mutator.cpp mutates its inputs.
#include "fuzz_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData) {
    return FuzzDecoder(DecodePng, pData, cbData);
}
