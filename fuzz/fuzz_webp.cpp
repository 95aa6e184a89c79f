// SPDX-License-Identifier: MIT
// The WebP picture decoder on any bytes.
#include "fuzz_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData) {
    return FuzzDecoder(DecodeWebp, pData, cbData);
}
