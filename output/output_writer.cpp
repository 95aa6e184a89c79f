// SPDX-License-Identifier: MIT
// The writers, one per kind of output; each record lives in its own file.
#include "output_writer.h"

extern const OutputWriter kPngWriter;
extern const OutputWriter kGifWriter;
extern const OutputWriter kWebpWriter;
extern const OutputWriter kMp4Writer;
extern const OutputWriter kWebmWriter;
extern const OutputWriter kFramesWriter;

namespace {

const OutputWriter *const kWriters[] = {&kPngWriter, &kGifWriter,  &kWebpWriter,
                                        &kMp4Writer, &kWebmWriter, &kFramesWriter};

}  // namespace

const OutputWriter *FindOutputWriter(RenderOutKind kind) {
    for (const OutputWriter *pWriter : kWriters) {
        if (pWriter->kind == kind) return pWriter;
    }
    return nullptr;
}
