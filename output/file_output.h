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

// Creates the temporary file beside the name; false with the message.
inline bool FileOutputOpen(const OutputSettings &settings, FileOutput *pOut, std::string *pError) {
    pOut->settings = settings;
    return OutputFileOpen(settings.sPath, &pOut->file, pError);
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
