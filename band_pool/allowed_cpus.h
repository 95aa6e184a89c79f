// SPDX-License-Identifier: MIT
// How many processors this process may actually use: the affinity mask
// (taskset, cpusets) and a cgroup CPU quota, not the machine's count.
#ifndef PELLUNA_BAND_POOL_ALLOWED_CPUS_H
#define PELLUNA_BAND_POOL_ALLOWED_CPUS_H

#include <string>

// The processors of the calling thread's affinity mask, capped by the
// process's cgroup quota; at least 1.
unsigned AllowedCpus(void);

// Processors a cgroup quota allows, rounded up: cgroup v2's cpu.max text
// ("QUOTA PERIOD" or "max PERIOD"), or v1's quota and period in
// microseconds. 0 when there is no limit or the text is not understood.
unsigned CpusOfCpuMax(const std::string &sCpuMax);
unsigned CpusOfQuota(long long nQuotaUs, long long nPeriodUs);

#endif  // PELLUNA_BAND_POOL_ALLOWED_CPUS_H
