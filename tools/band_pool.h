// Worker threads that run a tick's row bands at once (the engine's band
// hook); the calling thread takes bands too.
#ifndef PELLUNA_TOOLS_BAND_POOL_H
#define PELLUNA_TOOLS_BAND_POOL_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "ripple.h"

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
    void Work();
    void Drain();

    std::mutex m_mutex;
    std::condition_variable m_start, m_done;
    std::vector<std::thread> m_workers;
    uint64_t m_nGeneration = 0;  // one per Run
    bool m_bStop = false;
    size_t m_nBusy = 0;  // workers still draining this generation
    RIPPLE_BAND_FN m_pfnBand = nullptr;
    void *m_pArg = nullptr;
    LONG m_nBands = 0;
    std::atomic<LONG> m_nNext{0};  // next band to take
    unsigned m_nThreads;
};

// One thread per processor core (at least one).
unsigned DefaultThreadCount(void);

#endif  // PELLUNA_TOOLS_BAND_POOL_H
