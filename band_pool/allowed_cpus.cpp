// SPDX-License-Identifier: MIT
// The affinity mask comes from the kernel; the quota from the cgroup file
// systems, v2 (cpu.max of the process's own group) or v1 (cfs quota).
#include "allowed_cpus.h"

#include <sched.h>

#include <fstream>
#include <sstream>

namespace {

// An unreadable file gives an empty string, which the parsers below turn into no limit, so callers
// need no existence check.
std::string FirstLine(const std::string &sPath) {
    std::ifstream in(sPath);
    std::string s;
    std::getline(in, s);
    return s;
}

// The group of this process in the unified (v2) hierarchy: "0::/PATH".
std::string UnifiedGroup(void) {
    std::ifstream in("/proc/self/cgroup");
    std::string s;
    while (std::getline(in, s)) {
        if (s.compare(0, 3, "0::") == 0) return s.substr(3);
    }
    return "";
}

// Tries the process's own v2 group, then the v2 mount root, then the v1 files; the first limit
// found wins, and 0 means none.
unsigned QuotaCpus(void) {
    std::string sGroup = UnifiedGroup();
    if (!sGroup.empty() && sGroup != "/") {
        unsigned n = CpusOfCpuMax(FirstLine("/sys/fs/cgroup" + sGroup + "/cpu.max"));
        if (n != 0) return n;
    }
    unsigned n = CpusOfCpuMax(FirstLine("/sys/fs/cgroup/cpu.max"));
    if (n != 0) return n;
    std::istringstream quota(FirstLine("/sys/fs/cgroup/cpu/cpu.cfs_quota_us"));
    std::istringstream period(FirstLine("/sys/fs/cgroup/cpu/cpu.cfs_period_us"));
    // These starting values already mean no limit to CpusOfQuota, so an empty v1 file ends as 0.
    long long nQuota = -1, nPeriod = 0;
    quota >> nQuota;
    period >> nPeriod;
    return CpusOfQuota(nQuota, nPeriod);
}

}  // namespace

unsigned CpusOfQuota(long long nQuotaUs, long long nPeriodUs) {
    if (nQuotaUs <= 0 || nPeriodUs <= 0) return 0;
    // Rounds up so that part of a processor still counts: 150000 over 100000 gives 249999 / 100000
    // = 2.
    long long n = (nQuotaUs + nPeriodUs - 1) / nPeriodUs;
    return n > 65536 ? 65536 : (unsigned)n;
}

unsigned CpusOfCpuMax(const std::string &sCpuMax) {
    std::istringstream in(sCpuMax);
    std::string sQuota;
    long long nPeriod = 0;
    if (!(in >> sQuota >> nPeriod) || sQuota == "max") return 0;
    std::istringstream quota(sQuota);
    long long nQuota = 0;
    // Without the eof test a quota such as "5000x" would pass as 5000.
    if (!(quota >> nQuota) || !quota.eof()) return 0;
    return CpusOfQuota(nQuota, nPeriod);
}

unsigned AllowedCpus(void) {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Stands if the affinity call fails, keeping the result at least 1.
    unsigned n = 1;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        n = (unsigned)CPU_COUNT(&set);
    }
    unsigned nQuota = QuotaCpus();
    // A quota can only lower the mask's count, never raise it.
    return nQuota != 0 && nQuota < n ? nQuota : n;
}
