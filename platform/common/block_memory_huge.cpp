// SPDX-License-Identifier: MIT
// Block memory where the system has transparent huge pages (Linux). Small
// blocks come from malloc. Large ones are carved in order from 4 MB regions
// that ask for huge pages; a region goes back to the system once its last
// block is freed (the current one is reused from its start instead). A
// block too large for a region gets a mapping of its own.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include "block_memory.h"

namespace {

const size_t kHugePage = (size_t)2 << 20;
const size_t kRegionBytes = 2 * kHugePage;
const size_t kLargeBlock = (size_t)64 << 10;  // from this size on a block is large
const size_t kLargeAlign = 64;                // a cache line; also the header's slot

struct REGION {
    size_t cbUsed;  // from the region's start, this record's slot included
    size_t nLive;   // blocks handed out and not yet freed
};

// Right before every block.
struct alignas(16) HEADER {
    REGION *pRegion;  // the region the block lies in, or NULL
    size_t cbMap;     // without a region: the block's own mapping, 0 for malloc
};

REGION *g_pRegion;  // where the next large block goes, or NULL

HEADER *HeaderOf(void *p) { return static_cast<HEADER *>(p) - 1; }

void *WithHeader(char *pBlock, REGION *pRegion, size_t cbMap) {
    HEADER *pHeader = HeaderOf(pBlock);
    pHeader->pRegion = pRegion;
    pHeader->cbMap = cbMap;
    return pBlock;
}

// cb bytes (a multiple of kHugePage) starting on a huge page, or NULL.
char *MapHuge(size_t cb) {
    size_t cbAsk = cb + kHugePage;
    void *pv = mmap(NULL, cbAsk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pv == MAP_FAILED) return NULL;
    uintptr_t a = (uintptr_t)pv;
    uintptr_t b = (a + kHugePage - 1) & ~(uintptr_t)(kHugePage - 1);
    if (b > a) munmap(pv, b - a);
    if (a + cbAsk > b + cb) munmap((void *)(b + cb), a + cbAsk - (b + cb));
    madvise((void *)b, cb, MADV_HUGEPAGE);  // only a hint: without it, small pages
    return (char *)b;
}

void *SmallAlloc(size_t cb, bool bZero) {
    size_t cbAll = cb + sizeof(HEADER);
    char *p = static_cast<char *>(bZero ? calloc(1, cbAll) : malloc(cbAll));
    return p ? WithHeader(p + sizeof(HEADER), NULL, 0) : NULL;
}

// Blocks of their own mapping start at one of several offsets past the huge
// page, in turn. At the same offset, a tick's maps (all of a surface's size)
// would lie a multiple of 4 KB apart, and the processor would take each store
// to the new heights for a store to the current ones it loads next (4K
// aliasing): at 1280 x 720 that made the step six times slower.
const size_t kMappingOffsets = 8;
const size_t kMappingStagger = 5 * kLargeAlign;  // offsets 64, 384, ..., 2304
size_t g_iMapping;                               // the next mapping's offset

void *OwnMapping(size_t cb) {
    size_t cbOffset = kLargeAlign + kMappingStagger * (g_iMapping++ % kMappingOffsets);
    if (cb > SIZE_MAX - 2 * kHugePage) return NULL;
    size_t cbMap = (cb + cbOffset + kHugePage - 1) / kHugePage * kHugePage;
    char *p = MapHuge(cbMap);
    return p ? WithHeader(p + cbOffset, NULL, cbMap) : NULL;  // fresh pages are zero
}

void *RegionAlloc(size_t cb, bool bZero) {
    size_t cbNeed = kLargeAlign + (cb + kLargeAlign - 1) / kLargeAlign * kLargeAlign;
    if (g_pRegion == NULL || g_pRegion->cbUsed + cbNeed > kRegionBytes) {
        REGION *pNew = reinterpret_cast<REGION *>(MapHuge(kRegionBytes));
        if (pNew == NULL) return NULL;
        if (g_pRegion != NULL && g_pRegion->nLive == 0) munmap(g_pRegion, kRegionBytes);
        g_pRegion = pNew;
        g_pRegion->cbUsed = kLargeAlign;
        g_pRegion->nLive = 0;
    }
    char *pBlock = reinterpret_cast<char *>(g_pRegion) + g_pRegion->cbUsed + kLargeAlign;
    g_pRegion->cbUsed += cbNeed;
    ++g_pRegion->nLive;
    if (bZero) memset(pBlock, 0, cb);  // a reused region still holds old bytes
    return WithHeader(pBlock, g_pRegion, 0);
}

}  // namespace

void *BlockAlloc(size_t cb, bool bZero) {
    if (cb == 0) cb = 1;
    if (cb < kLargeBlock) return SmallAlloc(cb, bZero);
    if (cb <= kRegionBytes / 2) return RegionAlloc(cb, bZero);
    return OwnMapping(cb);
}

void BlockFree(void *p) {
    if (p == NULL) return;
    HEADER header = *HeaderOf(p);
    if (header.pRegion != NULL) {
        REGION *pRegion = header.pRegion;
        if (--pRegion->nLive != 0) return;
        if (pRegion == g_pRegion) {
            pRegion->cbUsed = kLargeAlign;
        } else {
            munmap(pRegion, kRegionBytes);
        }
    } else if (header.cbMap != 0) {
        // The mapping starts on the huge page below the block (offsets < 4 KB).
        munmap((void *)((uintptr_t)p & ~(uintptr_t)(kHugePage - 1)), header.cbMap);
    } else {
        free(static_cast<char *>(p) - sizeof(HEADER));
    }
}
