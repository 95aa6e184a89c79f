// SPDX-License-Identifier: MIT
// The writers, one per kind of output as its row names it; each record
// lives in its own file.
#include "output_writer.h"

#define OUTPUT_KIND(kind, ending, writer, ...) extern const OutputWriter writer;
#include "output_kinds.def"
#undef OUTPUT_KIND

namespace {

struct KindWriter {
    RenderOutKind kind;
    const OutputWriter *pWriter;
};

const KindWriter kWriters[] = {
#define OUTPUT_KIND(kind, ending, writer, ...) {kind, &writer},
#include "output_kinds.def"
#undef OUTPUT_KIND
};

}  // namespace

const OutputWriter *FindOutputWriter(RenderOutKind kind) {
    for (const KindWriter &row : kWriters) {
        if (row.kind == kind) return row.pWriter;
    }
    return nullptr;
}
