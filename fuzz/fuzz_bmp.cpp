// SPDX-License-Identifier: MIT
// The BMP picture decoder on any bytes.
#include "pelluna/bmp_file.h"
#include "fuzz_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData) {
    // A few bytes of run-length data may declare a picture at the pixel cap,
    // which takes seconds to fill under the sanitizers; the paths are the
    // same for small sizes.
    BMP_FILE_LAYOUT layout;
    if (BmpFileParse(pData, cbData, &layout) == NULL &&
        (long long)layout.cx * layout.cy > 1 << 22) {
        return 0;
    }
    return FuzzDecoder(DecodeBmp, pData, cbData);
}
