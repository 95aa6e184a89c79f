// SPDX-License-Identifier: MIT
// The process heap, failure plans and live counts.
#include "platform_fixture.h"

namespace {

using Heap = PlatformTest;

// Exercises the heap and device context calls against the live counts, and makes chosen calls fail
// by number. Each test gives back what it took, because the fixture's TearDown expects both counts
// at zero. A reset drops the device context plan but keeps blocks and objects counted, so two
// tests reset midway to check this.
TEST_F(Heap, BlocksAreCountedAndFreedOnce) {
    HANDLE hHeap = GetProcessHeap();
    ASSERT_NE(nullptr, hHeap);
    EXPECT_EQ(hHeap, GetProcessHeap());
    BYTE *p = static_cast<BYTE *>(HeapAlloc(hHeap, HEAP_ZERO_MEMORY, 64));
    ASSERT_NE(nullptr, p);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(0, p[i]);
    // Zero-byte requests yield distinct blocks that must be freed too; with p they make the 3
    // counted below.
    void *pEmpty = HeapAlloc(hHeap, 0, 0);
    void *pEmpty2 = HeapAlloc(hHeap, 0, 0);
    ASSERT_NE(nullptr, pEmpty);
    EXPECT_NE(pEmpty, pEmpty2);
    EXPECT_EQ(3u, HeadlessLiveHeapBlocks());
    HeadlessReset(1024, 768);  // blocks survive a reset, still counted
    EXPECT_EQ(3u, HeadlessLiveHeapBlocks());
    int nOnStack = 0;
    EXPECT_FALSE(HeapFree(hHeap, 0, &nOnStack));
    EXPECT_TRUE(HeapFree(hHeap, 0, NULL));  // allowed, frees nothing
    EXPECT_FALSE(HeapFree((HANDLE)(uintptr_t)0x99, 0, NULL));
    // The wrong handle must leave p allocated, or the free on the right heap would fail.
    EXPECT_FALSE(HeapFree((HANDLE)(uintptr_t)0x99, 0, p));
    EXPECT_TRUE(HeapFree(hHeap, 0, p));
    EXPECT_FALSE(HeapFree(hHeap, 0, p));
    EXPECT_TRUE(HeapFree(hHeap, 0, pEmpty));
    EXPECT_TRUE(HeapFree(hHeap, 0, pEmpty2));
    EXPECT_EQ(0u, HeadlessLiveHeapBlocks());
    EXPECT_EQ(nullptr, HeapAlloc((HANDLE)(uintptr_t)0x99, 0, 8));
    EXPECT_EQ(nullptr, HeapAlloc(hHeap, 0, (SIZE_T)0x80000000u));
}

TEST_F(Heap, FailurePlanFailsExactlyTheNthCall) {
    HANDLE hHeap = GetProcessHeap();
    // Counting starts here: calls 1 and 3 succeed and call 2 returns null, leaving two live
    // blocks.
    HeadlessFailHeapAlloc(2);
    void *a = HeapAlloc(hHeap, 0, 8);
    void *b = HeapAlloc(hHeap, 0, 8);
    void *c = HeapAlloc(hHeap, 0, 8);
    EXPECT_NE(nullptr, a);
    EXPECT_EQ(nullptr, b);
    EXPECT_NE(nullptr, c);
    EXPECT_EQ(2u, HeadlessLiveHeapBlocks());
    HeapFree(hHeap, 0, a);
    HeapFree(hHeap, 0, c);
    HeadlessFailHeapAlloc(1);
    HeadlessFailHeapAlloc(0);  // cancelled
    void *d = HeapAlloc(hHeap, 0, 8);
    EXPECT_NE(nullptr, d);
    HeapFree(hHeap, 0, d);
}

TEST_F(Heap, CreateCompatibleDcPlanAndGdiCounts) {
    HeadlessFailCreateCompatibleDC(1);
    EXPECT_EQ(nullptr, CreateCompatibleDC(NULL));
    HDC hdc = CreateCompatibleDC(NULL);
    ASSERT_NE(nullptr, hdc);
    HBITMAP hbm = CreateCompatibleBitmap(hdc, 3, 3);
    HDC hdcScreen = GetDC(NULL);
    // The failed create adds nothing; hdc, hbm and the screen DC make 3.
    EXPECT_EQ(3u, HeadlessLiveGdiObjects());
    // The third create from here is hdc4, so a plan that outlived the reset would show there.
    HeadlessFailCreateCompatibleDC(3);
    HeadlessReset(1024, 768);  // forgets the plan, keeps the objects
    HDC hdc2 = CreateCompatibleDC(NULL), hdc3 = CreateCompatibleDC(NULL);
    HDC hdc4 = CreateCompatibleDC(NULL);
    EXPECT_NE(nullptr, hdc4);
    EXPECT_EQ(6u, HeadlessLiveGdiObjects());
    for (HDC h : {hdc, hdc2, hdc3, hdc4}) EXPECT_TRUE(DeleteDC(h));
    EXPECT_TRUE(DeleteObject(hbm));
    EXPECT_EQ(1, ReleaseDC(NULL, hdcScreen));
    EXPECT_EQ(0u, HeadlessLiveGdiObjects());
}

}  // namespace
