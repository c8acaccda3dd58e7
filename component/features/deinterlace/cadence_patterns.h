// The cadence detector's letters: the known cadences as patterns of field
// letters ('p' with the previous field, 'n' with the next, 'o' a repeat, 'x'
// unknown) and the history windows that continue one of them.
#pragma once

#include <string>
#include <vector>

#include "oxa/types.h"

namespace oxa {

struct CadencePattern {
    oxa_uint32 cadenceType;  // 0 in the terminating row
    oxa_uint32 phase;        // 1-based
    std::string pattern;     // the phase-1 pattern rotated left by phase - 1
};

// The 74 rows in search order, then the terminating row {0, 0, ""}.
const std::vector<CadencePattern>& CadencePatternTable();

struct CadenceMatch {
    oxa_uint32 cadenceType;
    oxa_uint32 phase;
};

// The first row whose pattern ends history; {0, 0} when none does.
CadenceMatch FindCadencePattern(const std::string& history);

// Whether letter, appended to history, continues a cadence: 'p' for
// IsExpectedPrevious, 'n' for IsExpectedNext, 'o' or 'n' for IsExpectedRepeat.
// Any other letter gives false.
bool IsExpectedPrevious(const std::string& history, char letter);
bool IsExpectedNext(const std::string& history, char letter);
bool IsExpectedRepeat(const std::string& history, char letter);

}  // namespace oxa
