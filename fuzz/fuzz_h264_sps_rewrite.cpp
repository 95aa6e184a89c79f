// SPDX-License-Identifier: MIT
// The H.264 SPS rewriter on any parameter set: the input is the width and
// the height (4 bytes each, big-endian), the chroma siting type plus one
// (a byte), then the NAL unit. A refusal leaves the unit as it was; an
// answer rewrites to itself, so every field before, between and after the
// rewritten ones was read and copied whole.
#include <stdlib.h>

#include <vector>

#include "fuzz_bytes.h"
#include "h264_sps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData) {
    FuzzBytes in = {pData, cbData};
    H264SpsFields fields;
    fields.nWidth = (int32_t)FuzzU32(&in);
    fields.nHeight = (int32_t)FuzzU32(&in);
    fields.nChromaLocType = (int)FuzzU8(&in) - 1;
    const std::vector<uint8_t> given(in.p, in.p + in.n);
    std::vector<uint8_t> sps = given;
    if (!H264RewriteSps(&sps, fields)) {
        if (sps != given) abort();
        return 0;
    }
    std::vector<uint8_t> again = sps;
    if (!H264RewriteSps(&again, fields) || again != sps) abort();
    return 0;
}
