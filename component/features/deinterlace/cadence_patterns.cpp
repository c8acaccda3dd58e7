/*
 * Recognises pull-down cadences in a string that holds one letter per field, newest last. Both
 * kinds of lookup compare the end of that string with constant tables: FindCadencePattern names
 * the cadence and phase whose whole pattern has just been seen, while the three IsExpected
 * functions tell whether one further letter would continue a known cadence. Nothing is remembered
 * between calls, so the caller owns the history and must ask about a letter before appending it.
 */
#include "features/deinterlace/cadence_patterns.h"

#include <algorithm>

namespace oxa {

namespace {

// Each window has ten letters and ends in 'n' or 'o', so a 'p' is not accepted straight after
// another 'p'. A history of fewer than ten letters matches none of them.
const char* const kPreviousWindows[] = {
    "pnpnpnpnpn", "pnoopnpnpn", "pnpnopnpno", "pnopnpnpno", "pnpnopnopn", "pnopnpnopn",
    "opnpnpnopn", "pnpnpnoopn", "pnpnoopnpn", "pnopnopnpn", "opnpnopnpn", "pnpnpnopno",
    "pnpnpnpnoo", "pnooopnooo", "pnoooopnoo", "pnoopnoooo", "ooopnooooo", "oopnoooooo",
};

const char* const kNextWindows[] = {
    "npnpnpnpnp", "npnoopnpnp", "noopnpnpnp", "pnpnopnpnp", "nopnopnpnp", "npnopnopnp",
    "nopnpnopnp", "pnpnpnopnp", "nopnpnpnop", "npnopnpnop", "npnpnopnop", "npnpnoopnp",
    "npnpnpnoop", "nooopnooop", "noooopnoop", "noopnoooop", "oopnooooop", "opnoooooop",
};

// A window may stand in more than one table. After "pnpnpnpnpn" both 'p' and 'o' are accepted,
// because the alternation may go on or a repeat may begin.
const char* const kRepeatWindows10[] = {
    "npnpnpnpnp", "pnpnpnpnpn", "opnpnpnpno", "oopnpnpnpn", "opnopnpnpn", "opnpnpnopn",
    "npnpnopnpn", "npnopnpnpn", "opnooopnoo", "oopnooopno", "ooopnooopn", "opnpnopnpn",
};

// Long runs of 'o' need more context than ten letters. In "opnooooopnooooo" the earlier run has
// five repeats, so a sixth may follow now, as type 8 alternates five and six. The last ten
// letters, "ooopnooooo", show just three of the earlier run and cannot tell the two cases apart.
const char* const kRepeatWindows15[] = {
    "ooopnoopnoooopn", "oopnoopnoooopno", "noopnoooopnoopn", "oopnoooopnoopno", "opnoooopnoopnoo",
    "pnoooopnoopnooo", "ooooopnoooooopn", "oooopnoooooopno", "ooopnoooooopnoo", "oopnoooooopnooo",
    "opnoooooopnoooo", "oooooopnooooopn", "ooooopnooooopno", "oooopnooooopnoo", "ooopnooooopnooo",
    "oopnooooopnoooo", "opnooooopnooooo",
};

// The same 18 windows as kNextWindows in another order, so IsExpectedNext and IsExpectedRepeat
// agree on 'n' until one table is changed without the other.
const char* const kRepeatNextWindows[] = {
    "npnpnpnpnp", "npnpnpnoop", "npnpnoopnp", "npnoopnpnp", "noopnpnpnp", "npnpnopnop",
    "npnopnopnp", "nopnopnpnp", "nopnpnpnop", "pnpnpnopnp", "npnopnpnop", "nopnpnopnp",
    "pnpnopnpnp", "nooopnooop", "noopnoooop", "noooopnoop", "opnoooooop", "oopnooooop",
};

// The size test must come first: the subtraction is unsigned and would wrap for a history shorter
// than the tail.
bool EndsWith(const std::string& history, const std::string& tail) {
    return history.size() >= tail.size() && history.compare(history.size() - tail.size(), tail.size(), tail) == 0;
}

template <std::size_t N>
bool EndsWithAny(const std::string& history, const char* const (&windows)[N]) {
    return std::any_of(std::begin(windows), std::end(windows),
                       [&](const char* window) { return EndsWith(history, window); });
}

}  // namespace

const std::vector<CadencePattern>& CadencePatternTable() {
    // Built once, on the first call, so the returned reference stays valid for later calls.
    static const std::vector<CadencePattern> table = {
        // type 5
        {5, 1, "pnpnopnpnpnopnpnopnpnpno"}, {5, 2, "npnopnpnpnopnpnopnpnpnop"}, {5, 3, "pnopnpnpnopnpnopnpnpnopn"},
        {5, 4, "nopnpnpnopnpnopnpnpnopnp"}, {5, 5, "opnpnpnopnpnopnpnpnopnpn"}, {5, 6, "pnpnpnopnpnopnpnpnopnpno"},
        {5, 7, "npnpnopnpnopnpnpnopnpnop"}, {5, 8, "pnpnopnpnopnpnpnopnpnopn"}, {5, 9, "npnopnpnopnpnpnopnpnopnp"},
        {5, 10, "pnopnpnopnpnpnopnpnopnpn"}, {5, 11, "nopnpnopnpnpnopnpnopnpnp"}, {5, 12, "opnpnopnpnpnopnpnopnpnpn"},
        // type 7
        {7, 1, "pnoooopnoopnoooopnoo"}, {7, 2, "noooopnoopnoooopnoop"}, {7, 3, "oooopnoopnoooopnoopn"},
        {7, 4, "ooopnoopnoooopnoopno"}, {7, 5, "oopnoopnoooopnoopnoo"}, {7, 6, "opnoopnoooopnoopnooo"},
        {7, 7, "pnoopnoooopnoopnoooo"}, {7, 8, "noopnoooopnoopnoooop"}, {7, 9, "oopnoooopnoopnoooopn"},
        {7, 10, "opnoooopnoopnoooopno"},
        // type 2
        {2, 1, "pnopnpnopnpnopn"}, {2, 2, "nopnpnopnpnopnp"}, {2, 3, "opnpnopnpnopnpn"}, {2, 4, "pnpnopnpnopnpno"},
        {2, 5, "npnopnpnopnpnop"},
        // type 1
        {1, 1, "pnpnpnpnpnpnpnpn"}, {1, 2, "npnpnpnpnpnpnpnp"},
        // type 8
        {8, 1, "pnoooooopnooooo"}, {8, 2, "noooooopnooooop"}, {8, 3, "oooooopnooooopn"}, {8, 4, "ooooopnooooopno"},
        {8, 5, "oooopnooooopnoo"}, {8, 6, "ooopnooooopnooo"}, {8, 7, "oopnooooopnoooo"}, {8, 8, "opnooooopnooooo"},
        {8, 9, "pnooooopnoooooo"}, {8, 10, "nooooopnoooooop"}, {8, 11, "ooooopnoooooopn"}, {8, 12, "oooopnoooooopno"},
        {8, 13, "ooopnoooooopnoo"}, {8, 14, "oopnoooooopnooo"}, {8, 15, "opnoooooopnoooo"},
        // type 3
        {3, 1, "pnpnpnpnoopnpnpnpnoo"}, {3, 2, "npnpnpnoopnpnpnpnoop"}, {3, 3, "pnpnpnoopnpnpnpnoopn"},
        {3, 4, "npnpnoopnpnpnpnoopnp"}, {3, 5, "pnpnoopnpnpnpnoopnpn"}, {3, 6, "npnoopnpnpnpnoopnpnp"},
        {3, 7, "pnoopnpnpnpnoopnpnpn"}, {3, 8, "noopnpnpnpnoopnpnpnp"}, {3, 9, "oopnpnpnpnoopnpnpnpn"},
        {3, 10, "opnpnpnpnoopnpnpnpno"},
        // type 4
        {4, 1, "pnpnopnopnpnpnopnopn"}, {4, 2, "npnopnopnpnpnopnopnp"}, {4, 3, "pnopnopnpnpnopnopnpn"},
        {4, 4, "nopnopnpnpnopnopnpnp"}, {4, 5, "opnopnpnpnopnopnpnpn"}, {4, 6, "pnopnpnpnopnopnpnpno"},
        {4, 7, "nopnpnpnopnopnpnpnop"}, {4, 8, "opnpnpnopnopnpnpnopn"}, {4, 9, "pnpnpnopnopnpnpnopno"},
        {4, 10, "npnpnopnopnpnpnopnop"},
        // type 6
        {6, 1, "pnooopnooopnooopnooo"}, {6, 2, "nooopnooopnooopnooop"}, {6, 3, "ooopnooopnooopnooopn"},
        {6, 4, "oopnooopnooopnooopno"}, {6, 5, "opnooopnooopnooopnoo"}, {6, 6, "pnooopnooopnooopnooo"},
        {6, 7, "nooopnooopnooopnooop"}, {6, 8, "ooopnooopnooopnooopn"}, {6, 9, "oopnooopnooopnooopno"},
        {6, 10, "opnooopnooopnooopnoo"},
        {0, 0, ""},
    };
    return table;
}

// Sixteen alternating letters ending in 'n' give {1, 1}; one more 'p' gives {1, 2}, since each
// rotation drops the oldest letter and adds the next. The shortest patterns have 15 letters, so a
// shorter history gives {0, 0}.
CadenceMatch FindCadencePattern(const std::string& history) {
    for (const CadencePattern& row : CadencePatternTable()) {
        // The terminating row is told by its type, so a new row has to go in front of it to be
        // found.
        if (row.cadenceType == 0) break;
        if (EndsWith(history, row.pattern)) return {row.cadenceType, row.phase};
    }
    return {0, 0};
}

bool IsExpectedPrevious(const std::string& history, char letter) {
    return letter == 'p' && EndsWithAny(history, kPreviousWindows);
}

bool IsExpectedNext(const std::string& history, char letter) {
    return letter == 'n' && EndsWithAny(history, kNextWindows);
}

bool IsExpectedRepeat(const std::string& history, char letter) {
    if (letter == 'o') return EndsWithAny(history, kRepeatWindows10) || EndsWithAny(history, kRepeatWindows15);
    return letter == 'n' && EndsWithAny(history, kRepeatNextWindows);
}

}  // namespace oxa
