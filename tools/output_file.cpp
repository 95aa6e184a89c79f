// Temporary files beside their targets, renamed into place when complete.
#include "output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Temporary names still on disk, for removal from a signal handler. A
// render writes at most two at a time (the animation and nothing else, or
// one frame file), so a few slots do.
const int kTempSlots = 4;
char g_aszTemps[kTempSlots][4096];
volatile int g_abTempUsed[kTempSlots];

void RememberTemp(const std::string &sTemp) {
    if (sTemp.size() >= sizeof(g_aszTemps[0])) return;
    for (int i = 0; i < kTempSlots; ++i) {
        if (!g_abTempUsed[i]) {
            std::memcpy(g_aszTemps[i], sTemp.c_str(), sTemp.size() + 1);
            g_abTempUsed[i] = 1;
            return;
        }
    }
}

void ForgetTemp(const std::string &sTemp) {
    for (int i = 0; i < kTempSlots; ++i) {
        if (g_abTempUsed[i] && sTemp == g_aszTemps[i]) g_abTempUsed[i] = 0;
    }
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

// mkstemp makes 0600 files; give the file the mode a plain creat would.
void UseDefaultMode(int fd) {
    mode_t nMask = umask(0);
    umask(nMask);
    fchmod(fd, 0666 & ~nMask);
}

}  // namespace

bool OutputFileOpen(const std::string &sPath, OutputFile *pOut, std::string *pError) {
    pOut->sPath = sPath;
    std::string sTemplate = sPath + ".tmp-XXXXXX";
    int fd = mkstemp(&sTemplate[0]);
    if (fd < 0) {
        *pError = "cannot write " + sPath + ": " + std::strerror(errno);
        return false;
    }
    UseDefaultMode(fd);
    pOut->sTemp = sTemplate;
    RememberTemp(pOut->sTemp);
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
    for (int i = 0; i < kTempSlots; ++i) {
        if (g_abTempUsed[i]) unlink(g_aszTemps[i]);
    }
}
