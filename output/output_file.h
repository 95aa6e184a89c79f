// SPDX-License-Identifier: MIT
// Files that appear under their name only when complete: written to a
// temporary file beside the target, then renamed over it.
#ifndef PELLUNA_OUTPUT_OUTPUT_FILE_H
#define PELLUNA_OUTPUT_OUTPUT_FILE_H

#include <sys/stat.h>

#include <cstdio>
#include <string>

// An output being written.
struct OutputFile {
    std::string sPath;      // the name asked for
    std::string sTemp;      // the temporary file beside it
    FILE *pFile = nullptr;  // open on sTemp until commit or abandon
};

// Temporaries a run may hold at once (a frame folder's being encoded).
const int kOutputMostTemps = 64;

// Creates the temporary file for sPath, after making its missing folders and
// removing any temporaries that runs which died left beside it. False with
// the reason on failure, also when sPath names something other than a
// regular file (a device, a pipe, a directory) or a read-only file: that
// is refused, never replaced. A file replaced keeps its mode.
bool OutputFileOpen(const std::string &sPath, OutputFile *pOut, std::string *pError);

// Makes the folders of every "/" in sPath that are missing (all of a
// folder's path when it ends in "/"). False with the reason on failure.
bool OutputMakeFolders(const std::string &sPath, std::string *pError);

// Whether the user may not replace the file st describes: no write bit at
// all (so also for root), or no write access.
bool OutputIsReadOnly(const std::string &sPath, const struct stat &st);

// Sets *pError to "cannot write PATH: WHY"; returns false.
bool OutputCannotWrite(const std::string &sPath, const std::string &sWhy, std::string *pError);

// Flushes and closes the file and renames it to its name; on any failure the
// temporary file is removed and the reason given.
bool OutputFileCommit(OutputFile *pOut, std::string *pError);

// Closes and removes the temporary file; harmless if there is none.
void OutputFileAbandon(OutputFile *pOut);

// Removes every temporary file still open, and from then on makes none (a
// later OutputFileOpen fails); safe in a signal handler on any thread.
void OutputFileRemoveAllTemps(void);

// From now on every catchable signal that would end the process removes the
// temporary files first, then ends it as the signal would have.
void OutputFileCatchSignals(void);

#endif  // PELLUNA_OUTPUT_OUTPUT_FILE_H
