// SPDX-License-Identifier: MIT
// Temporary files beside their targets, renamed into place when complete.
// A temporary is named NAME.tmp-PID-XXXXXX: a signal handler removes it, and
// one that outlived its process (SIGKILL, a crash) is removed by the next
// run that writes into its folder, whatever kind of output NAME is.
#include "output_file.h"

#include "output_kinds.h"

#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

// Temporary names still on disk, for removal from a signal handler, which
// may run on any thread while others make and remove temporaries. A render
// writes one file, or a frame folder's files being encoded at once (at most
// kOutputMostTemps). A slot is 0 free, 1 taken (being filled or emptied), 2
// holding a name on disk.
const int kTempSlots = kOutputMostTemps;
char g_aszTemps[kTempSlots][4096];
std::atomic<int> g_anTempSlot[kTempSlots];
// Set once a handler has begun removing them: no temporary is made after.
std::atomic<int> g_nEnding{0};
// Threads between deciding to make a temporary and remembering it; the
// handler waits for them (they block signals meanwhile, so none of them is
// the thread the handler runs on).
std::atomic<int> g_nMaking{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

bool RememberTemp(const std::string &sTemp) {
    if (sTemp.size() >= sizeof(g_aszTemps[0])) return false;
    for (int i = 0; i < kTempSlots; ++i) {
        int nFree = 0;
        if (g_anTempSlot[i].compare_exchange_strong(nFree, 1)) {
            std::memcpy(g_aszTemps[i], sTemp.c_str(), sTemp.size() + 1);
            g_anTempSlot[i].store(2);
            return true;
        }
    }
    return false;
}

void ForgetTemp(const std::string &sTemp) {
    for (int i = 0; i < kTempSlots; ++i) {
        int nHeld = 2;
        if (g_anTempSlot[i].load() == 2 && sTemp == g_aszTemps[i] &&
            g_anTempSlot[i].compare_exchange_strong(nHeld, 1)) {
            g_anTempSlot[i].store(0);
        }
    }
}

// mkstemp on sTemplate, remembered before any handler can look, unless a
// handler has begun: then nothing is made. The fd, or -1 with errno set.
int MakeTemp(std::string *pTemplate) {
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    g_nMaking.fetch_add(1);
    int fd = -1, nError = EINTR;
    if (g_nEnding.load() == 0) {
        fd = mkstemp(&(*pTemplate)[0]);
        nError = errno;
        if (fd >= 0 && !RememberTemp(*pTemplate)) {
            unlink(pTemplate->c_str());
            close(fd);
            fd = -1;
            nError = ENAMETOOLONG;
        }
    }
    g_nMaking.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = nError;
    return fd;
}

void Discard(OutputFile *pOut) {
    if (pOut->pFile != nullptr) std::fclose(pOut->pFile);
    pOut->pFile = nullptr;
    if (!pOut->sTemp.empty()) {
        unlink(pOut->sTemp.c_str());
        ForgetTemp(pOut->sTemp);
        pOut->sTemp.clear();
    }
}

// mkstemp makes 0600 files: give the file the mode of the one it replaces,
// or else the mode a plain creat would.
void UseMode(int fd, const struct stat *pOld) {
    if (pOld != nullptr) {
        fchmod(fd, pOld->st_mode & 07777);
        return;
    }
    mode_t nMask = umask(0);
    umask(nMask);
    fchmod(fd, 0666 & ~nMask);
}

// The directory part of a path, "." for none.
std::string DirOf(const std::string &sPath) {
    size_t nSlash = sPath.rfind('/');
    if (nSlash == std::string::npos) return ".";
    return sPath.substr(0, nSlash == 0 ? 1 : nSlash);
}

// The process id in "NAME.tmp-PID-XXXXXX" where NAME is a file this program
// writes (any kind of output file, a frame file included), or 0 for any
// other name.
pid_t TempOwner(const std::string &sEntry) {
    size_t nTmp = sEntry.rfind(".tmp-");
    if (nTmp == std::string::npos) return 0;
    RenderOutKind kind;
    if (!OutputKindOf(sEntry.substr(0, nTmp), &kind) || OutputKindIsFolder(kind)) return 0;
    const char *p = sEntry.c_str() + nTmp + 5;
    char *pEnd = nullptr;
    long nPid = std::strtol(p, &pEnd, 10);
    if (*p < '1' || *p > '9' || nPid <= 0 || nPid > INT32_MAX || *pEnd != '-') return 0;
    if (std::strlen(pEnd + 1) != 6) return 0;
    return (pid_t)nPid;
}

// Removes, once per directory and run, the temporaries left there by runs
// whose process has gone.
void RemoveStaleTemps(const std::string &sPath) {
    static std::set<std::string> s_scanned;
    std::string sDir = DirOf(sPath);
    if (!s_scanned.insert(sDir).second) return;
    DIR *pDir = opendir(sDir.c_str());
    if (pDir == nullptr) return;
    while (const dirent *pEntry = readdir(pDir)) {
        pid_t nPid = TempOwner(pEntry->d_name);
        if (nPid == 0 || nPid == getpid() || kill(nPid, 0) == 0 || errno != ESRCH) continue;
        unlinkat(dirfd(pDir), pEntry->d_name, 0);
    }
    closedir(pDir);
}

// Only a regular file may be replaced: never a device, a pipe or a socket,
// nor a read-only file. *pbOld tells whether there is one, its mode in *pOld.
bool CheckTarget(const std::string &sPath, struct stat *pOld, bool *pbOld, std::string *pError) {
    *pbOld = stat(sPath.c_str(), pOld) == 0;
    if (!*pbOld) return true;
    if (S_ISDIR(pOld->st_mode)) return OutputCannotWrite(sPath, std::strerror(EISDIR), pError);
    if (!S_ISREG(pOld->st_mode)) return OutputCannotWrite(sPath, "not a regular file", pError);
    if (OutputIsReadOnly(sPath, *pOld)) return OutputCannotWrite(sPath, "it is read-only", pError);
    return true;
}

}  // namespace

bool OutputCannotWrite(const std::string &sPath, const std::string &sWhy, std::string *pError) {
    *pError = "cannot write " + sPath + ": " + sWhy;
    return false;
}

bool OutputIsReadOnly(const std::string &sPath, const struct stat &st) {
    // access() lets root write anything: a file with no write bit at all is
    // read-only for everyone.
    return (st.st_mode & 0222) == 0 || (access(sPath.c_str(), W_OK) != 0 && errno == EACCES);
}

bool OutputMakeFolders(const std::string &sPath, std::string *pError) {
    for (size_t n = sPath.find('/', 1); n != std::string::npos; n = sPath.find('/', n + 1)) {
        if (mkdir(sPath.substr(0, n).c_str(), 0777) != 0 && errno != EEXIST) {
            return OutputCannotWrite(sPath, std::strerror(errno), pError);
        }
    }
    return true;
}

bool OutputFileOpen(const std::string &sPath, OutputFile *pOut, std::string *pError) {
    pOut->sPath = sPath;
    struct stat old;
    bool bOld = false;
    if (!CheckTarget(sPath, &old, &bOld, pError)) return false;
    if (!bOld && !OutputMakeFolders(sPath, pError)) return false;
    RemoveStaleTemps(sPath);
    std::string sTemplate = sPath + ".tmp-" + std::to_string(getpid()) + "-XXXXXX";
    int fd = MakeTemp(&sTemplate);
    int nError = errno;
    if (fd < 0) {
        *pError = "cannot write " + sPath + ": " + std::strerror(nError);
        return false;
    }
    UseMode(fd, bOld ? &old : nullptr);
    pOut->sTemp = sTemplate;
    pOut->pFile = fdopen(fd, "wb");
    if (pOut->pFile == nullptr) {
        *pError = "cannot write " + sPath + ": " + std::strerror(errno);
        close(fd);
        Discard(pOut);
        return false;
    }
    return true;
}

bool OutputFileCommit(OutputFile *pOut, std::string *pError) {
    FILE *pFile = pOut->pFile;
    pOut->pFile = nullptr;
    bool bOk = std::fflush(pFile) == 0 && !std::ferror(pFile);
    int nError = errno;
    if (std::fclose(pFile) != 0 && bOk) {
        bOk = false;
        nError = errno;
    }
    if (bOk && std::rename(pOut->sTemp.c_str(), pOut->sPath.c_str()) != 0) {
        bOk = false;
        nError = errno;
    }
    if (!bOk) {
        *pError = "cannot write " + pOut->sPath + ": " + std::strerror(nError);
        Discard(pOut);
        return false;
    }
    ForgetTemp(pOut->sTemp);
    pOut->sTemp.clear();
    return true;
}

void OutputFileAbandon(OutputFile *pOut) { Discard(pOut); }

void OutputFileRemoveAllTemps(void) {
    g_nEnding.store(1);
    while (g_nMaking.load() != 0) {
    }
    for (int i = 0; i < kTempSlots; ++i) {
        if (g_anTempSlot[i].load() == 2) unlink(g_aszTemps[i]);
    }
}

namespace {

// Signals that end the process by default and can be caught. Stops,
// continues and the ignored-by-default ones are left alone.
bool EndsTheProcess(int nSignal) {
    switch (nSignal) {
    case SIGKILL:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGCONT:
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH: return false;
    default: return true;
    }
}

void OnFatalSignal(int nSignal) {
    int nSavedErrno = errno;
    // A second signal on another thread leaves the ending to the first.
    if (g_nEnding.exchange(1) != 0) return;
    OutputFileRemoveAllTemps();
    // With the default action back, raising again ends the process the way
    // the signal would have, for the caller to see.
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigaction(nSignal, &sa, nullptr);
    raise(nSignal);
    errno = nSavedErrno;
}

}  // namespace

void OutputFileCatchSignals(void) {
    for (int nSignal = 1; nSignal < NSIG; ++nSignal) {
        if (!EndsTheProcess(nSignal)) continue;
        struct sigaction old;
        if (sigaction(nSignal, nullptr, &old) != 0) continue;  // not a signal here
        // One ignored by whoever started us (nohup) stays ignored; a handler
        // already there (a sanitizer's) stays too.
        if (old.sa_handler != SIG_DFL) continue;
        struct sigaction sa = {};
        sa.sa_handler = OnFatalSignal;
        sigfillset(&sa.sa_mask);
        sigaction(nSignal, &sa, nullptr);
    }
}
