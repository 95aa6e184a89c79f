// SPDX-License-Identifier: MIT
// Worker threads that run a tick's row bands at once (the engine's band
// hook); the calling thread takes bands too.
#ifndef PELLUNA_BAND_POOL_BAND_POOL_H
#define PELLUNA_BAND_POOL_BAND_POOL_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "pelluna/ripple.h"

class BandPool {
public:
    // nThreads in all, the caller's included (so nThreads - 1 workers).
    explicit BandPool(unsigned nThreads);
    ~BandPool();
    BandPool(const BandPool &) = delete;
    BandPool &operator=(const BandPool &) = delete;

    // A RIPPLE_RUN_BANDS_FN; pContext is the pool.
    static void Run(void *pContext, LONG nBands, RIPPLE_BAND_FN pfnBand, void *pArg);

    // Points the record's band hook at this pool.
    void Attach(RIPPLE *pRipple);

private:
    // One Run's bands.
    struct Job {
        uint32_t nGeneration;
        RIPPLE_BAND_FN pfnBand;
        void *pArg;
        LONG nBands;
    };
    void Work();
    bool TakeBand(const Job &job, LONG *piBand);
    void Drain(const Job &job);

    std::mutex m_mutex;
    std::condition_variable m_start, m_done;
    std::vector<std::thread> m_workers;
    bool m_bStop = false;
    Job m_job = {};  // the current or last Run, under m_mutex
    // The generation in the high half, the next band in the low: a worker
    // that wakes late takes nothing from a later Run by mistake.
    std::atomic<uint64_t> m_next{0};
    std::atomic<LONG> m_nDone{0};  // bands of the current Run finished
    unsigned m_nThreads;
};

// One thread per processor the process may use (at least one).
unsigned DefaultThreadCount(void);

#endif  // PELLUNA_BAND_POOL_BAND_POOL_H
