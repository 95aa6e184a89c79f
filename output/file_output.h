// SPDX-License-Identifier: MIT
// What the writers of one file share: the settings and the temporary file,
// and the frame being written as packed RGB. Each such writer's state
// starts with this record.
#ifndef PELLUNA_OUTPUT_FILE_OUTPUT_H
#define PELLUNA_OUTPUT_FILE_OUTPUT_H

#include <cstdint>
#include <string>
#include <vector>

#include "output_file.h"
#include "output_writer.h"

struct FileOutput {
    OutputSettings settings;
    OutputFile file;
    std::vector<uint8_t> rgb;
};

// A writer's state is a FileOutput, or a record whose field base is one.
inline FileOutput *FileOutputOf(FileOutput *p) { return p; }
template <typename T>
FileOutput *FileOutputOf(T *p) {
    return &p->base;
}

// Every file writer's pfnBegin: a new state T, with the temporary file made
// beside the name; null with the message.
template <typename T>
OutputState *FileOutputBegin(const OutputSettings &settings, std::string *pError) {
    T *p = new T;
    FileOutput *pOut = FileOutputOf(p);
    pOut->settings = settings;
    if (OutputFileOpen(settings.sPath, &pOut->file, pError)) return AsOutputState(p);
    delete p;
    return nullptr;
}

// Moves the file under its name once the writer ended well (bEnded);
// otherwise drops it and says why (sWhy) the writer did not end.
inline bool FileOutputFinish(FileOutput *pOut, bool bEnded, const std::string &sWhy,
                             std::string *pError) {
    if (!bEnded) {
        OutputFileAbandon(&pOut->file);
        return OutputCannotWrite(pOut->settings.sPath, sWhy, pError);
    }
    return OutputFileCommit(&pOut->file, pError);
}

#endif  // PELLUNA_OUTPUT_FILE_OUTPUT_H
