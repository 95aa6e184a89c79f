// SPDX-License-Identifier: MIT
// The default thread count follows what the process may use: its affinity
// mask and a cgroup CPU quota.
#include <gtest/gtest.h>
#include <sched.h>

#include "allowed_cpus.h"

namespace {

TEST(AllowedCpus, QuotaTextsRoundUpAndNoLimitIsZero) {
    struct Case {
        const char *pszCpuMax;
        unsigned nCpus;
    };
    const Case kCases[] = {
        {"max 100000", 0},   {"200000 100000", 2},   {"150000 100000", 2},
        {"50000 100000", 1}, {"1 100000", 1},        {"", 0},
        {"junk", 0},         {"100000x 100000", 0},  {"-1 100000", 0},
        {"100000 0", 0},     {"400000 100000\n", 4},
    };
    for (const Case &c : kCases) EXPECT_EQ(CpusOfCpuMax(c.pszCpuMax), c.nCpus) << c.pszCpuMax;
    EXPECT_EQ(CpusOfQuota(-1, 100000), 0u);
    EXPECT_EQ(CpusOfQuota(300000, 100000), 3u);
}

// Pinned to one processor (as taskset -c 0 does), the count is 1.
TEST(AllowedCpus, FollowTheAffinityMask) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    int nFirst = 0;
    while (!CPU_ISSET(nFirst, &saved)) ++nFirst;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(nFirst, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    unsigned nPinned = AllowedCpus();
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(nPinned, 1u);
    EXPECT_LE(AllowedCpus(), (unsigned)CPU_COUNT(&saved));
    EXPECT_GE(AllowedCpus(), 1u);
}

}  // namespace
