// SPDX-License-Identifier: MIT
// Block memory: blocks of every kind (small, carved from a region, a mapping
// of their own) keep their bytes apart, are aligned, start zeroed when asked
// even where a region is reused, and can be given back in any order.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "block_memory.h"
#include "gtest/gtest.h"

namespace {

struct BLOCK {
    unsigned char *p;
    size_t cb;
    unsigned char fill;
};

// Sizes around each boundary: small/large at 64 KB, region/own mapping at 2 MB.
const size_t kSizes[] = {1,
                         15,
                         (64 << 10) - 1,
                         64 << 10,
                         287 << 10,
                         215 << 10,
                         (1 << 20),
                         (2 << 20) - 1,
                         (2 << 20),
                         (2 << 20) + 1,
                         (5 << 20) + 3};

void ExpectFilled(const BLOCK &b) {
    for (size_t i = 0; i < b.cb; i += 4093) ASSERT_EQ(b.fill, b.p[i]) << "size " << b.cb;
    ASSERT_EQ(b.fill, b.p[b.cb - 1]) << "size " << b.cb;
}

std::vector<BLOCK> AllocAll(unsigned char firstFill) {
    std::vector<BLOCK> blocks;
    for (size_t cb : kSizes) {
        BLOCK b = {static_cast<unsigned char *>(BlockAlloc(cb, true)), cb,
                   (unsigned char)(firstFill + blocks.size())};
        EXPECT_NE(nullptr, b.p);
        if (!b.p) continue;
        EXPECT_EQ(0u, (uintptr_t)b.p % (cb >= (64u << 10) ? 64 : 16)) << "size " << cb;
        for (size_t i = 0; i < cb; i += 4093) EXPECT_EQ(0, b.p[i]) << "size " << cb;
        EXPECT_EQ(0, b.p[cb - 1]);
        memset(b.p, b.fill, cb);
        blocks.push_back(b);
    }
    return blocks;
}

TEST(BlockMemory, BlocksStayApartAlignedAndZeroedThroughReuse) {
    for (int round = 0; round < 3; ++round) {
        std::vector<BLOCK> a = AllocAll(1);
        std::vector<BLOCK> b = AllocAll(101);
        for (const BLOCK &blk : a) ExpectFilled(blk);
        // Every second block of a, then all of b, then the rest: regions
        // empty out in a different order from the one they filled in.
        for (size_t i = 0; i < a.size(); i += 2) BlockFree(a[i].p);
        for (const BLOCK &blk : b) ExpectFilled(blk);
        for (const BLOCK &blk : b) BlockFree(blk.p);
        for (size_t i = 1; i < a.size(); i += 2) {
            ExpectFilled(a[i]);
            BlockFree(a[i].p);
        }
    }
    BlockFree(NULL);
}

TEST(BlockMemory, UnzeroedBlocksAreUsableAndZeroBytesStillGiveABlock) {
    void *p0 = BlockAlloc(0, false);
    void *p1 = BlockAlloc(0, false);
    ASSERT_NE(nullptr, p0);
    EXPECT_NE(p0, p1);
    std::vector<void *> large;
    for (int i = 0; i < 40; ++i) {  // more than one region holds
        unsigned char *p = static_cast<unsigned char *>(BlockAlloc(300 << 10, false));
        ASSERT_NE(nullptr, p);
        memset(p, i, 300 << 10);
        large.push_back(p);
    }
    for (size_t i = 0; i < large.size(); ++i) {
        EXPECT_EQ((unsigned char)i, static_cast<unsigned char *>(large[i])[(300 << 10) - 1]);
        BlockFree(large[i]);
    }
    BlockFree(p0);
    BlockFree(p1);
}

}  // namespace
