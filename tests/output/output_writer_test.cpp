// SPDX-License-Identifier: MIT
// Every kind of output has a writer with every function.
#include <gtest/gtest.h>

#include "output_kinds.h"
#include "output_writer.h"

namespace {

TEST(OutputWriter, EveryKindHasAWriterOfItsOwn) {
    size_t nRows = 0;
    const OutputKindInfo *pRows = OutputKindRows(&nRows);
    for (size_t i = 0; i < nRows; ++i) {
        const OutputWriter *pWriter = FindOutputWriter(pRows[i].kind);
        ASSERT_NE(pWriter, nullptr) << pRows[i].pszEnding << " has no writer";
        EXPECT_TRUE(pWriter->pfnBegin && pWriter->pfnFrame && pWriter->pfnFinish &&
                    pWriter->pfnAbandon)
            << pRows[i].pszEnding;
        pWriter->pfnAbandon(nullptr);  // null is harmless for every writer
    }
}

}  // namespace
