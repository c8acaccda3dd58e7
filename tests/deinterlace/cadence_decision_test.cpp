// The cadence detector's letters on the host: the pattern table against the
// rotations of each cadence, the continuation windows, the pattern search and
// the per-field decision over chosen states.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "features/deinterlace/cadence_decision.h"
#include "features/deinterlace/cadence_patterns.h"

using namespace oxa;

namespace {

// Each type's phase-1 pattern and its number of phases, in search order.
struct Family {
    oxa_uint32 type;
    oxa_uint32 phases;
    std::string first;
};

const Family kFamilies[] = {
    {5, 12, "pnpnopnpnpnopnpnopnpnpno"}, {7, 10, "pnoooopnoopnoooopnoo"}, {2, 5, "pnopnpnopnpnopn"},
    {1, 2, "pnpnpnpnpnpnpnpn"},          {8, 15, "pnoooooopnooooo"},      {3, 10, "pnpnpnpnoopnpnpnpnoo"},
    {4, 10, "pnpnopnopnpnpnopnopn"},     {6, 10, "pnooopnooopnooopnooo"},
};

// A history of 'x' ending in tail.
std::string Ending(const std::string& tail) {
    return std::string(CadenceState::kHistoryLength - tail.size(), 'x') + tail;
}

TEST(CadencePatterns, TheTableIsEachCadenceRotatedPhaseByPhase) {
    const auto& table = CadencePatternTable();
    ASSERT_EQ(table.size(), 75u);
    std::size_t row = 0;
    for (const Family& family : kFamilies)
        for (oxa_uint32 phase = 1; phase <= family.phases; ++phase, ++row) {
            std::string rotated = family.first;
            std::rotate(rotated.begin(), rotated.begin() + (phase - 1), rotated.end());
            SCOPED_TRACE(row);
            EXPECT_EQ(table[row].cadenceType, family.type);
            EXPECT_EQ(table[row].phase, phase);
            EXPECT_EQ(table[row].pattern, rotated);
        }
    EXPECT_EQ(table.back().cadenceType, 0u);
    EXPECT_EQ(table.back().phase, 0u);
    EXPECT_EQ(table.back().pattern, "");
}

TEST(CadencePatterns, TheSearchTakesTheFirstRowThatEndsTheHistory) {
    struct Case {
        std::string tail;
        oxa_uint32 type;
        oxa_uint32 phase;
    } const cases[] = {
        {"pnpnpnpnpnpnpnpn", 1, 1},
        {"npnpnpnpnpnpnpnp", 1, 2},
        {"xpnopnpnopnpnopn", 2, 1},
        {"pnpnopnpnopnpno", 2, 4},
        {"pnpnopnpnpnopnpnopnpnpno", 5, 1},
        {"pnooopnooopnooopnooo", 6, 1},  // phase 6 repeats phase 1 and never matches first
        {"ooopnooopnooopnooopn", 6, 3},
        {"pnpnpnpnpnpnpnpx", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        const CadenceMatch match = FindCadencePattern(Ending(c.tail));
        EXPECT_EQ(match.cadenceType, c.type);
        EXPECT_EQ(match.phase, c.phase);
    }
}

TEST(CadencePatterns, WindowsAcceptOnlyTheirLetter) {
    struct Case {
        const char* check;
        std::string tail;
        char letter;
        bool accepted;
    } const cases[] = {
        {"previous", "pnpnpnpnpn", 'p', true},
        {"previous", "oopnoooooo", 'p', true},
        {"previous", "pnpnpnpnpn", 'n', false},
        {"previous", "npnpnpnpnp", 'p', false},
        {"next", "npnpnpnpnp", 'n', true},
        {"next", "opnoooooop", 'n', true},
        {"next", "npnpnpnpnp", 'p', false},
        {"repeat", "pnpnpnpnpn", 'o', true},
        {"repeat", "opnooooopnooooo", 'o', true},  // a window of 15
        {"repeat", "xxxxxpnooooopno", 'o', false},
        {"repeat", "npnpnpnoop", 'n', true},
        {"repeat", "pnpnpnpnpn", 'n', false},
        {"repeat", "npnpnpnpnp", 'p', false},
        {"repeat", "xxxxxxxxxx", 'o', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.check) + " " + c.tail + " " + c.letter);
        const std::string history = Ending(c.tail);
        const std::string check = c.check;
        const bool accepted = check == "previous" ? IsExpectedPrevious(history, c.letter)
                              : check == "next"   ? IsExpectedNext(history, c.letter)
                                                  : IsExpectedRepeat(history, c.letter);
        EXPECT_EQ(accepted, c.accepted);
    }
}

// Statistics of an SD field that make the letters: a comb rise gives 'p', a
// fall 'n' (with a steady comb history of 100 and a previous comb of 100 or
// 1000), no difference 'o'.
struct Fields {
    oxa_uint32 comb;
    oxa_uint32 diffCount;
    oxa_uint32 maxDiff;
};
constexpr Fields kRise{1000, 5000, 120};
constexpr Fields kStill{0, 0, 0};

CadenceState SdState(const std::string& tail, char expected, oxa_int32 prevComb) {
    CadenceState state;
    state.hd = false;
    state.history = Ending(tail);
    state.expected = expected;
    state.prevComb = prevComb;
    state.combHistory.fill(100);
    return state;
}

TEST(CadenceDecision, RecordsAndLettersOfChosenFields) {
    struct Case {
        const char* what;
        CadenceState state;
        Fields fields;
        FrameStatisticInfo record;
        char letter;     // appended to the history
        char expected;   // expected next
    } const cases[] = {
        {"2:2 film continues", SdState("pnpnpnpnpnpnpnpn", 'p', 100), kRise, {1, 1, 2}, 'p', 'n'},
        {"'p' not expected", SdState("pnpnpnpnpnpnpnpn", 'n', 100), kRise, {0, 0, 0}, 'p', 'n'},
        {"a fall after 'p'", SdState("npnpnpnpnpnpnpnp", 'n', 1000), {100, 5000, 120}, {1, 2, 1}, 'n', 'p'},
        {"the third field", CadenceState(), kStill, {0, 0, 0}, 'o', 'p'},
        {"all 'x', a rise", SdState("", 'p', 100), kRise, {0, 0, 0}, 'p', 'x'},
        {"all 'x', no comb change", SdState("", 'x', 100), {100, 5000, 120}, {0, 0, 0}, 'x', 'x'},
        {"a repeat after 'p' in 3:2", SdState("nopnpnopnpnopnp", 'o', 100), {50, 0, 0}, {2, 2, 1}, 'n', 'p'},
        {"a repeat after 'n' in 3:2", SdState("opnpnopnpnopnpn", 'o', 50), {60, 0, 0}, {2, 3, 2}, 'o', 'p'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CadenceState state = c.state;
        const FrameStatisticInfo record = DecideCadence(state, c.fields.comb, c.fields.diffCount, c.fields.maxDiff);
        EXPECT_EQ(record.cadenceType, c.record.cadenceType);
        EXPECT_EQ(record.phase, c.record.phase);
        EXPECT_EQ(record.state, c.record.state);
        EXPECT_EQ(state.history.size(), CadenceState::kHistoryLength);
        EXPECT_EQ(state.history.back(), c.letter);
        EXPECT_EQ(state.history.substr(0, CadenceState::kHistoryLength - 1), c.state.history.substr(1));
        EXPECT_EQ(state.expected, c.expected);
        EXPECT_EQ(state.prevComb, static_cast<oxa_int32>(c.fields.comb));
        EXPECT_EQ(state.prevDiffCount, c.fields.diffCount);
    }
}

// The comb history takes the smaller of two successive combs, except after a
// repeat; cadence type and phase stay from the last decision while the state
// is 0; HD thresholds let a field of an SD repeat's counts through as no repeat.
TEST(CadenceDecision, CarriedState) {
    CadenceState state = SdState("pnpnpnpnpnpnpnpn", 'p', 100);
    DecideCadence(state, kRise.comb, kRise.diffCount, kRise.maxDiff);
    EXPECT_EQ(state.combHistory.back(), 100);
    const FrameStatisticInfo after = DecideCadence(state, kRise.comb, kRise.diffCount, kRise.maxDiff);  // 'x'
    EXPECT_EQ(state.history.back(), 'x');
    EXPECT_EQ(after.state, 0u);
    EXPECT_EQ(after.cadenceType, 1u);
    EXPECT_EQ(after.phase, 1u);

    CadenceState repeat = SdState("", 'x', 0);
    const auto before = repeat.combHistory;
    DecideCadence(repeat, 0, 0, 0);
    EXPECT_EQ(repeat.history.back(), 'o');
    EXPECT_EQ(repeat.combHistory, before);

    for (bool hd : {false, true}) {
        CadenceState s = SdState("", 'x', 150);
        s.hd = hd;
        DecideCadence(s, 150, 100, 50);  // fewer differing pixels than SD's 2000 and HD's 12000, comb under 200
        EXPECT_EQ(s.history.back(), 'o') << hd;
        CadenceState t = SdState("", 'x', 500);
        t.hd = hd;
        DecideCadence(t, 500, 100, 50);  // a comb of 500: a repeat only under HD's 1200
        EXPECT_EQ(t.history.back(), hd ? 'o' : 'x') << hd;
    }
}

}  // namespace
