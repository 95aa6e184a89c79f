// SPDX-License-Identifier: MIT
// The picture loader's front: any bytes, handed to the decoder their
// signature names, or refused as a format not read.
#include "fuzz_picture.h"

namespace {

bool DecodeAny(const uint8_t *pData, size_t cbData, Picture *pPicture, std::string *pWhy) {
    return DecodePicture(pData, cbData, "input", pPicture, pWhy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData) {
    return FuzzDecoder(DecodeAny, pData, cbData);
}
