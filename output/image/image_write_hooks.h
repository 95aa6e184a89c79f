// SPDX-License-Identifier: MIT
// What only the tests reach in the image writers; no program includes it.
#ifndef PELLUNA_OUTPUT_IMAGE_WRITE_HOOKS_H
#define PELLUNA_OUTPUT_IMAGE_WRITE_HOOKS_H

#include <cstdint>

#include "image_write.h"

// Lowers the size the file may reach from 4 GiB, the format's limit, so
// that the refusal at the limit can be tested.
void WebpLimitBytes(WebpWriter *pWebp, uint64_t cbMost);

#endif  // PELLUNA_OUTPUT_IMAGE_WRITE_HOOKS_H
