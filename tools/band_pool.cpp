/*
 * Runs numbered bands across a fixed set of threads and returns once all are done. Run publishes
 * the job under the mutex and raises the generation; the workers wake, and they and the caller
 * draw band numbers from one atomic counter until it passes the end. The last worker to finish
 * wakes the caller.
 */
#include "band_pool.h"

namespace {

const LONG kBandsPerThread = 4;

}  // namespace

BandPool::BandPool(unsigned nThreads) : m_nThreads(nThreads < 1 ? 1 : nThreads) {
    for (unsigned i = 1; i < m_nThreads; ++i) m_workers.emplace_back(&BandPool::Work, this);
}

BandPool::~BandPool() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_start.notify_all();
    for (std::thread &t : m_workers) t.join();
}

void BandPool::Attach(RIPPLE *pRipple) {
    pRipple->pfnRunBands = m_nThreads > 1 ? &BandPool::Run : nullptr;
    pRipple->pRunBandsContext = this;
    // More bands than threads, taken in turn: a thread the system delays
    // holds up less of the tick.
    pRipple->nBands = (LONG)m_nThreads * kBandsPerThread;
}

void BandPool::Drain() {
    for (LONG i = m_nNext.fetch_add(1); i < m_nBands; i = m_nNext.fetch_add(1))
        m_pfnBand(m_pArg, i);
}

void BandPool::Work() {
    uint64_t nSeen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // Comparing generations ignores spurious wakeups and lets a worker that was not yet
        // waiting still find the job.
        m_start.wait(lock, [&] { return m_bStop || m_nGeneration != nSeen; });
        if (m_bStop) return;
        nSeen = m_nGeneration;
        lock.unlock();
        Drain();
        lock.lock();
        if (--m_nBusy == 0) m_done.notify_one();
    }
}

void BandPool::Run(void *pContext, LONG nBands, RIPPLE_BAND_FN pfnBand, void *pArg) {
    BandPool *pPool = static_cast<BandPool *>(pContext);
    {
        std::lock_guard<std::mutex> lock(pPool->m_mutex);
        pPool->m_pfnBand = pfnBand;
        pPool->m_pArg = pArg;
        pPool->m_nBands = nBands;
        pPool->m_nNext.store(0);
        // Counts even workers that will find no band left, so none can still be reading the job
        // when the next Run overwrites it.
        pPool->m_nBusy = pPool->m_workers.size();
        ++pPool->m_nGeneration;
    }
    pPool->m_start.notify_all();
    pPool->Drain();
    std::unique_lock<std::mutex> lock(pPool->m_mutex);
    pPool->m_done.wait(lock, [&] { return pPool->m_nBusy == 0; });
}

unsigned DefaultThreadCount(void) {
    unsigned n = std::thread::hardware_concurrency();
    return n < 1 ? 1 : n;
}
