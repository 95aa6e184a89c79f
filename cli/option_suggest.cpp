// SPDX-License-Identifier: MIT
// Edit distance over option names: short strings, so the plain table.
#include "option_suggest.h"

#include <algorithm>

namespace {

// Edits that turn a into b (insertions, deletions, substitutions).
size_t EditDistance(const std::string &a, const std::string &b) {
    // A single row of the table is kept: before row i is worked out, row[j] holds the distance
    // from the first i - 1 characters of a to the first j of b.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t nDiagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten, as it is the next column's diagonal.
            size_t nAbove = row[j];
            size_t nSubstitute = nDiagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min(std::min(row[j - 1], nAbove) + 1, nSubstitute);
            nDiagonal = nAbove;
        }
    }
    return row[b.size()];
}

}  // namespace

const char *NearestOption(const std::string &sName, const std::vector<const char *> &names) {
    const char *pszBest = nullptr;
    // One more than the largest distance accepted; the strict comparison below also lets the
    // earlier name win a tie.
    size_t nBest = 3;
    for (const char *pszOption : names) {
        std::string sOption = pszOption;
        size_t n = EditDistance(sName, sOption);
        // A long enough prefix counts as one edit, however much is left to type: "--qual" finds
        // "--quality", which is three edits away.
        if (sName.size() > 3 && sOption.compare(0, sName.size(), sName) == 0) n = 1;
        if (n < nBest) {
            nBest = n;
            pszBest = pszOption;
        }
    }
    return pszBest;
}
