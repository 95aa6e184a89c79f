// SPDX-License-Identifier: MIT
// Memory for the stand-in's heap blocks and pixels. The large ones (heights,
// the picture's copies, bitmaps, client pixels) are what every tick streams
// through, and between two ticks the processor's caches forget them, so
// where the system offers huge pages they come from those: a cold pass then
// misses the address translation far less often, and the processor's
// prefetching is not cut off at every 4 KB page.
#ifndef PELLUNA_PLATFORM_BLOCK_MEMORY_H
#define PELLUNA_PLATFORM_BLOCK_MEMORY_H

#include <stddef.h>

// A block of cb bytes (at least 1), aligned to 16 bytes, 64 when large;
// zero-filled when bZero. NULL when memory ran out.
void *BlockAlloc(size_t cb, bool bZero);

// Gives back a block from BlockAlloc; NULL does nothing.
void BlockFree(void *p);

#endif  // PELLUNA_PLATFORM_BLOCK_MEMORY_H
