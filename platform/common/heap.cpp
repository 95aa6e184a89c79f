// SPDX-License-Identifier: MIT
// The process heap: blocks from block_memory.h, tracked so that frees are
// checked and leaks can be counted.
#include "block_memory.h"
#include "platform_state.h"

namespace {

const SIZE_T kMaxBlock = 0x7FFFFFFFu;  // more than a 32-bit process could get

bool IsProcessHeap(HANDLE h) { return ValueOfHandle(h) == PLATFORM_HEAP; }

}  // namespace

HANDLE WINAPI GetProcessHeap(void) { return HandleFromValue<HANDLE>(PLATFORM_HEAP); }

LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
    PLATFORM_STATE &s = Platform();
    if (!IsProcessHeap(hHeap) || dwBytes > kMaxBlock) return NULL;
    if (FailureDue(&s.nFailHeapAlloc)) return NULL;
    // A zero-byte block is still a distinct block (BlockAlloc gives it a byte).
    void *p = BlockAlloc(dwBytes, (dwFlags & HEAP_ZERO_MEMORY) != 0);
    if (p != NULL) s.heapBlocks.insert(p);
    return p;
}

BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem) {
    (void)dwFlags;
    auto &blocks = Platform().heapBlocks;
    if (!IsProcessHeap(hHeap)) return FALSE;
    if (lpMem == NULL) return TRUE;  // the block is optional: nothing to free
    if (blocks.erase(lpMem) == 0) return FALSE;
    BlockFree(lpMem);
    return TRUE;
}
