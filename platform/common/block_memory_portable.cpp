// Block memory straight from malloc: for systems without huge pages, and for
// the sanitizer builds, whose allocator watches every byte of a block.
#include <stdlib.h>

#include "block_memory.h"

void *BlockAlloc(size_t cb, bool bZero) {
    if (cb == 0) cb = 1;
    return bZero ? calloc(1, cb) : malloc(cb);
}

void BlockFree(void *p) { free(p); }
