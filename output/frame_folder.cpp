// SPDX-License-Identifier: MIT
// Frame files encoded on worker threads. The run's thread copies each frame
// into a slot of a ring, opens its temporary and queues it; a worker
// encodes it into the temporary; the run's thread renames the oldest slot
// into place before it reuses that slot, so files appear in tick order and
// the ring bounds memory. Each file depends on its frame alone, so the
// bytes are the same for any thread count.
#include "frame_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "image_write.h"
#include "output_file.h"

namespace {

// Threads beyond these gain nothing: the run's own thread, which makes the
// frames, is then the slower side.
const unsigned kMostEncoders = 16;
// The frames in flight hold at most this much, so a big picture has fewer
// of them.
const size_t kInFlightBytes = (size_t)256 << 20;

struct FrameJob {
    bool bBusy = false;     // holds a frame not yet under its name
    bool bEncoded = false;  // its worker is done with it (under the mutex)
    bool bOk = false;
    std::string sWhy;
    int nWidth = 0, nHeight = 0;
    std::vector<uint8_t> rgb;
    OutputFile file;
};

}  // namespace

struct FrameFolder {
    std::string sDir;
    unsigned nLastTick = 0;
    unsigned nThreads = 1;
    unsigned nAdded = 0;         // frames taken
    unsigned nCommitted = 0;     // frames under their names
    std::vector<FrameJob> jobs;  // the ring, by tick; made by the first frame
    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable queued, encoded;
    std::deque<FrameJob *> queue;
    bool bStop = false;
};

namespace {

void Encode(FrameJob *pJob) {
    RgbImage image = {pJob->nWidth, pJob->nHeight, pJob->rgb.data()};
    pJob->bOk = WritePngWith(pJob->file.pFile, image, kPngFrame, &pJob->sWhy);
}

void Work(FrameFolder *p) {
    std::unique_lock<std::mutex> lock(p->mutex);
    for (;;) {
        p->queued.wait(lock, [p] { return p->bStop || !p->queue.empty(); });
        if (p->queue.empty()) return;
        FrameJob *pJob = p->queue.front();
        p->queue.pop_front();
        lock.unlock();
        Encode(pJob);
        lock.lock();
        pJob->bEncoded = true;
        p->encoded.notify_all();
    }
}

// The ring and the workers for frames of w x h: a slot for each worker, one
// for the frame being copied in and one for the oldest, being renamed.
// Without room for three, or without threads, the run's thread encodes.
void Start(FrameFolder *p, int w, int h) {
    size_t cbFrame = (size_t)w * (size_t)h * 3;
    size_t nMost = std::min<size_t>(kInFlightBytes / cbFrame, kOutputMostTemps - 4);
    size_t nWorkers = p->nThreads <= 1 || nMost < 3 ? 0 : std::min<size_t>(p->nThreads, nMost - 2);
    nWorkers = std::min<size_t>(nWorkers, kMostEncoders);
    p->jobs.resize(nWorkers == 0 ? 1 : nWorkers + 2);
    for (size_t i = 0; i < nWorkers; ++i) p->workers.emplace_back(Work, p);
}

void StopWorkers(FrameFolder *p) {
    {
        std::lock_guard<std::mutex> lock(p->mutex);
        p->queue.clear();
        p->bStop = true;
    }
    p->queued.notify_all();
    for (std::thread &t : p->workers) t.join();
    p->workers.clear();
}

// Puts the oldest frame in flight under its name.
bool CommitOldest(FrameFolder *p, std::string *pError) {
    FrameJob &job = p->jobs[p->nCommitted % p->jobs.size()];
    if (!p->workers.empty()) {
        std::unique_lock<std::mutex> lock(p->mutex);
        p->encoded.wait(lock, [&job] { return job.bEncoded; });
    }
    ++p->nCommitted;
    job.bBusy = false;
    if (!job.bOk) {
        OutputFileAbandon(&job.file);
        return OutputCannotWrite(job.file.sPath, job.sWhy, pError);
    }
    return OutputFileCommit(&job.file, pError);
}

// The tick of a frame file name as the run writes it, "frame-%05u.png";
// false for any other name.
bool FrameFileTick(const char *pszName, unsigned long *pnTick) {
    size_t n = std::strlen(pszName);
    if (n < 15 || n > 20 || std::strncmp(pszName, "frame-", 6) != 0 ||
        std::strcmp(pszName + n - 4, ".png") != 0) {
        return false;
    }
    size_t nDigits = n - 10;
    if (nDigits > 5 && pszName[6] == '0') return false;  // not how %05u pads
    unsigned long nTick = 0;
    for (size_t i = 6; i < 6 + nDigits; ++i) {
        if (pszName[i] < '0' || pszName[i] > '9') return false;
        nTick = nTick * 10 + (unsigned long)(pszName[i] - '0');
    }
    *pnTick = nTick;
    return true;
}

// The regular frame files in sDir whose tick is at most nMost (bBeyond
// false) or beyond it (true).
bool ListFrameFiles(const std::string &sDir, unsigned nMost, bool bBeyond,
                    std::vector<std::string> *pNames, std::string *pError) {
    DIR *pDir = opendir(sDir.c_str());
    if (pDir == nullptr) return OutputCannotWrite(sDir, std::strerror(errno), pError);
    while (dirent *pEntry = readdir(pDir)) {
        unsigned long nTick;
        if (FrameFileTick(pEntry->d_name, &nTick) && (nTick > nMost) == bBeyond) {
            pNames->push_back(pEntry->d_name);
        }
    }
    closedir(pDir);
    return true;
}

// A read-only folder, or frame file the run would replace, is refused
// before the run, as a read-only file is.
bool CheckWritable(const std::string &sDir, unsigned nLastTick, std::string *pError) {
    struct stat st;
    if (stat(sDir.c_str(), &st) != 0) return OutputCannotWrite(sDir, std::strerror(errno), pError);
    if (!S_ISDIR(st.st_mode)) return OutputCannotWrite(sDir, std::strerror(ENOTDIR), pError);
    if (OutputIsReadOnly(sDir, st)) return OutputCannotWrite(sDir, "it is read-only", pError);
    std::vector<std::string> names;
    if (!ListFrameFiles(sDir, nLastTick, false, &names, pError)) return false;
    for (const std::string &sName : names) {
        std::string sPath = sDir + sName;
        if (stat(sPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && OutputIsReadOnly(sPath, st)) {
            return OutputCannotWrite(sPath, "it is read-only", pError);
        }
    }
    return true;
}

// Removes the frame files an earlier, longer run left beyond the last
// tick; other names, and anything that is not a regular file, stay.
bool RemoveStaleFrames(const FrameFolder *p, std::string *pError) {
    std::vector<std::string> stale;
    if (!ListFrameFiles(p->sDir, p->nLastTick, true, &stale, pError)) return false;
    for (const std::string &sName : stale) {
        std::string sPath = p->sDir + sName;
        struct stat st;
        if (lstat(sPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (unlink(sPath.c_str()) != 0 && errno != ENOENT) {
            return OutputCannotWrite(
                p->sDir, "cannot remove " + sName + ": " + std::strerror(errno), pError);
        }
    }
    return true;
}

}  // namespace

std::string FrameFilePath(const std::string &sDir, unsigned nTick) {
    char szName[32];
    std::snprintf(szName, sizeof szName, "frame-%05u.png", nTick);
    return sDir + szName;
}

FrameFolder *FrameFolderBegin(const std::string &sDir, unsigned nLastTick, unsigned nThreads,
                              std::string *pError) {
    if (!OutputMakeFolders(sDir, pError) || !CheckWritable(sDir, nLastTick, pError)) return nullptr;
    FrameFolder *p = new FrameFolder;
    p->sDir = sDir;
    p->nLastTick = nLastTick;
    p->nThreads = nThreads;
    return p;
}

bool FrameFolderAdd(FrameFolder *p, unsigned nTick, int w, int h, const uint8_t *pBgr, int nStride,
                    std::string *pError) {
    if (p->jobs.empty()) Start(p, w, h);
    if (p->nAdded - p->nCommitted == p->jobs.size() && !CommitOldest(p, pError)) return false;
    FrameJob &job = p->jobs[p->nAdded % p->jobs.size()];
    if (!OutputFileOpen(FrameFilePath(p->sDir, nTick), &job.file, pError)) return false;
    job.bBusy = true;
    job.bEncoded = false;
    job.nWidth = w;
    job.nHeight = h;
    RgbFromBgr(w, h, pBgr, nStride, &job.rgb);
    ++p->nAdded;
    if (p->workers.empty()) {
        Encode(&job);
        return CommitOldest(p, pError);
    }
    {
        std::lock_guard<std::mutex> lock(p->mutex);
        p->queue.push_back(&job);
    }
    p->queued.notify_one();
    return true;
}

bool FrameFolderEnd(FrameFolder *p, std::string *pError) {
    bool bOk = true;
    while (bOk && p->nCommitted != p->nAdded) bOk = CommitOldest(p, pError);
    if (bOk) bOk = RemoveStaleFrames(p, pError);
    FrameFolderAbandon(p);
    return bOk;
}

void FrameFolderAbandon(FrameFolder *p) {
    if (p == nullptr) return;
    StopWorkers(p);
    for (FrameJob &job : p->jobs) {
        if (job.bBusy) OutputFileAbandon(&job.file);
    }
    delete p;
}
