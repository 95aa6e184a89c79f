// SPDX-License-Identifier: MIT
#include "band_pool.h"

#include "allowed_cpus.h"

#include <chrono>

namespace {

// More bands than threads, taken in turn: a thread the system delays holds
// up less of the tick.
const LONG kBandsPerThread = 4;

// How long the caller polls for the last bands before it sleeps: waking a
// sleeping thread can take longer than the last band has left to run.
const std::chrono::microseconds kPollFinish(500);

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
    RippleSetBandRunner(pRipple, m_nThreads > 1 ? &BandPool::Run : nullptr, this,
                        (LONG)m_nThreads * kBandsPerThread);
}

bool BandPool::TakeBand(const Job &job, LONG *piBand) {
    uint64_t v = m_next.load();
    for (;;) {
        if ((uint32_t)(v >> 32) != job.nGeneration) return false;
        LONG iBand = (LONG)(uint32_t)v;
        if (iBand >= job.nBands) return false;
        if (m_next.compare_exchange_weak(v, v + 1)) {
            *piBand = iBand;
            return true;
        }
    }
}

void BandPool::Drain(const Job &job) {
    LONG iBand;
    while (TakeBand(job, &iBand)) {
        job.pfnBand(job.pArg, iBand);
        if (m_nDone.fetch_add(1) + 1 == job.nBands) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done.notify_all();
        }
    }
}

void BandPool::Work() {
    uint32_t nSeen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_start.wait(lock, [&] { return m_bStop || m_job.nGeneration != nSeen; });
        if (m_bStop) return;
        Job job = m_job;
        nSeen = job.nGeneration;
        lock.unlock();
        Drain(job);
        lock.lock();
    }
}

void BandPool::Run(void *pContext, LONG nBands, RIPPLE_BAND_FN pfnBand, void *pArg) {
    BandPool *pPool = static_cast<BandPool *>(pContext);
    Job job;
    {
        std::lock_guard<std::mutex> lock(pPool->m_mutex);
        job = {pPool->m_job.nGeneration + 1, pfnBand, pArg, nBands};
        pPool->m_job = job;
        pPool->m_nDone.store(0);
        pPool->m_next.store((uint64_t)job.nGeneration << 32);
    }
    pPool->m_start.notify_all();
    pPool->Drain(job);
    // Wait for the bands other threads took; none are left to take.
    auto tGiveUp = std::chrono::steady_clock::now() + kPollFinish;
    while (pPool->m_nDone.load() != nBands && std::chrono::steady_clock::now() < tGiveUp)
        std::this_thread::yield();
    std::unique_lock<std::mutex> lock(pPool->m_mutex);
    pPool->m_done.wait(lock, [&] { return pPool->m_nDone.load() == nBands; });
}

unsigned DefaultThreadCount(void) { return AllowedCpus(); }
