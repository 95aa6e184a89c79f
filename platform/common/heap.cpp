// The process heap: malloc'd blocks, tracked so that frees are checked and
// leaks can be counted.
#include <stdlib.h>
#include <string.h>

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
    size_t cb = dwBytes != 0 ? dwBytes : 1;  // a zero-byte block is still a distinct block
    void *p = (dwFlags & HEAP_ZERO_MEMORY) ? calloc(1, cb) : malloc(cb);
    if (p != NULL) s.heapBlocks.insert(p);
    return p;
}

BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem) {
    (void)dwFlags;
    auto &blocks = Platform().heapBlocks;
    if (!IsProcessHeap(hHeap) || lpMem == NULL || blocks.erase(lpMem) == 0) return FALSE;
    free(lpMem);
    return TRUE;
}
