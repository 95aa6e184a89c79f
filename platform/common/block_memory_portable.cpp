// SPDX-License-Identifier: MIT
// Block memory straight from the C library: for systems without huge pages
// (the web build among them), and for the sanitizer builds, whose allocator
// watches every byte of a block. malloc alone promises neither alignment
// the header gives, so the block is asked for aligned.
#include <stdlib.h>
#include <string.h>

#include "block_memory.h"

namespace {

const size_t kLargeBlock = (size_t)64 << 10;  // from this size on a block is large

}  // namespace

void *BlockAlloc(size_t cb, bool bZero) {
    if (cb == 0) cb = 1;
    void *p = NULL;
    if (posix_memalign(&p, cb >= kLargeBlock ? 64 : 16, cb) != 0) return NULL;
    if (bZero) memset(p, 0, cb);
    return p;
}

void BlockFree(void *p) { free(p); }
