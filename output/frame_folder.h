// SPDX-License-Identifier: MIT
// A frame folder: one PNG a tick, "frame-00000.png" on, encoded on worker
// threads while the run goes on. Each file goes under its name in tick
// order, and only a bounded number of frames is in flight at a time.
#ifndef PELLUNA_OUTPUT_FRAME_FOLDER_H
#define PELLUNA_OUTPUT_FRAME_FOLDER_H

#include <cstdint>
#include <string>

struct FrameFolder;

// Makes the folder sDir (ending in "/") and its parents if need be, for the
// frames of ticks 0..nLastTick encoded on up to nThreads threads. Refuses a
// read-only folder, or a read-only frame file the run would replace.
FrameFolder *FrameFolderBegin(const std::string &sDir, unsigned nLastTick, unsigned nThreads,
                              std::string *pError);

// Takes the frame of tick nTick (0, 1, ... in order): w x h BGR rows,
// nStride bytes apart, copied before it returns.
bool FrameFolderAdd(FrameFolder *pFolder, unsigned nTick, int w, int h, const uint8_t *pBgr,
                    int nStride, std::string *pError);

// Puts the frames still in flight under their names, removes the frame
// files an earlier, longer run left beyond the last tick, and frees pFolder.
bool FrameFolderEnd(FrameFolder *pFolder, std::string *pError);

// Drops the frames in flight and frees pFolder; null is harmless.
void FrameFolderAbandon(FrameFolder *pFolder);

// The frame file of a tick.
std::string FrameFilePath(const std::string &sDir, unsigned nTick);

#endif  // PELLUNA_OUTPUT_FRAME_FOLDER_H
