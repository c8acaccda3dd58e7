/*
 * Turns the comb and difference counts of one field into a letter, compares that letter with what
 * the history leads it to expect, and looks up the cadence pattern when the two agree. Everything
 * remembered between fields lives in the caller's CadenceState, so fields must arrive in stream
 * order, one call each. Within a call the old history, expectation and previous counts are read
 * first and replaced at the end; moving an update up would compare the field with itself.
 */
#include "features/deinterlace/cadence_decision.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "features/deinterlace/cadence_patterns.h"

namespace oxa {

namespace {

struct CadenceThresholds {
    float factor;
    oxa_int64 diffHigh;
    oxa_int64 diffLow;
    oxa_int64 combLow;
    oxa_int64 comb2;
    oxa_int64 comb1;
};

constexpr CadenceThresholds kSD{1.5f, 2000, 20, 200, 1500, 4000};
constexpr CadenceThresholds kHD{3.5f, 12000, 120, 1200, 9000, 24000};

// Keeps the length constant by dropping the oldest letter at the front; the string must not be
// empty.
void ShiftIn(std::string& history, char letter) {
    history.erase(history.begin());
    history.push_back(letter);
}

// The letter of a field that is no repeat; 'x' when nothing continues.
char ClassifyLetter(const CadenceState& s, const CadenceThresholds& t, oxa_int64 comb, bool stable, bool singleO,
                    bool low1, bool low2, bool changeOk) {
    const oxa_int64 minComb = std::min<oxa_int64>(comb, s.prevComb);
    const oxa_int64 maxComb = std::max<oxa_int64>(comb, s.prevComb);
    // The two comb counts must differ clearly: with the SD factor 1.5, a minimum of 1000 needs a
    // maximum of at least 1500. singleO lets a field past this test.
    if (!((stable && static_cast<float>(maxComb) >= static_cast<float>(minComb) * t.factor) || singleO)) return 'x';
    // Counts within 2 percent, such as 1000 and 1010, show no direction, so the expectation
    // stands. Past the ratio test above this happens through singleO or when both counts are 0.
    if (static_cast<float>(minComb) * 1.02f >= static_cast<float>(maxComb)) return s.expected;
    // A risen comb count can give 'p', a fallen one 'n'. singleO relaxes the limit from comb2 to
    // the higher comb1.
    if (comb >= s.prevComb) return low2 || (singleO && low1) ? 'p' : 'x';
    return changeOk && (low2 || (low1 && singleO)) ? 'n' : 'x';
}

}  // namespace

FrameStatisticInfo DecideCadence(CadenceState& s, oxa_uint32 combCount, oxa_uint32 diffCount, oxa_uint32 maxDiff) {
    oxa_uint32 state = 0;
    const CadenceThresholds& t = s.hd ? kHD : kSD;
    const oxa_int64 comb = combCount;
    const oxa_int64 minComb = std::min<oxa_int64>(comb, s.prevComb);
    const float change = std::fabs(static_cast<float>(diffCount) - static_cast<float>(s.prevDiffCount));
    // False whenever diffCount is 0; at 1 it accepts changes below 100000, and the allowance grows
    // in proportion.
    const bool changeOk = static_cast<float>(diffCount) * 100000.0f > change;
    // True for one or more 'o' as long as no two are adjacent, so "xoxo" qualifies too.
    const bool singleO = s.history.find('o') != std::string::npos && s.history.find("oo") == std::string::npos;
    const auto [lo5, hi5] = std::minmax_element(s.combHistory.begin(), s.combHistory.end());
    // Testing against the lowest and the highest of the five keeps minComb within 100000 of all of
    // them.
    const bool stable = minComb < *lo5 + oxa_int64{100000} && minComb >= *hi5 - oxa_int64{100000};
    const bool low1 = stable && minComb < t.comb1 && *hi5 < t.comb1;
    const bool low2 = stable && minComb < t.comb2 && *hi5 < t.comb2;
    // In HD a diffCount of 119 passes without the combLow test, while 5000 also needs comb below
    // 1200; both ways need maxDiff under 100.
    const bool repeat = low1 && ((diffCount < t.diffLow && maxDiff < 100) ||
                                 (diffCount < t.diffHigh && maxDiff < 100 && comb < t.combLow));
    char letter = 'o';
    if (repeat) {
        if (s.history.back() == 'p') letter = 'n';
        const char result = comb < s.prevComb ? 'n' : 'p';
        s.expected = 'p';
        if (IsExpectedRepeat(s.history, letter)) state = result == 'n' ? 1 : 2;
    } else {
        letter = ClassifyLetter(s, t, comb, stable, singleO, low1, low2, changeOk);
        char result = 0;
        if (IsExpectedPrevious(s.history, letter)) {
            // The old expectation is compared before the next line overwrites it. Without a match
            // result stays 0, and so does state.
            if (letter == s.expected) result = 'p';
            s.expected = 'n';
        } else if (IsExpectedNext(s.history, letter)) {
            if (letter == s.expected) result = 'n';
            s.expected = 'p';
        } else {
            s.expected = 'x';
        }
        if (result == 'n') state = 1;
        if (result == 'p') state = 2;
    }
    if (state == 1 || state == 2) {
        // The history does not yet hold the current letter here. When state is 0 the lookup is
        // skipped and the earlier cadenceType and phase are published again.
        const CadenceMatch match = FindCadencePattern(s.history);
        s.current.cadenceType = match.cadenceType;
        s.current.phase = match.phase;
    }
    s.current.state = state;
    s.prevComb = static_cast<oxa_int32>(combCount);
    s.prevDiffCount = diffCount;
    ShiftIn(s.history, letter);
    // Repeats leave the window alone, so the stability test compares against the last five fields
    // that were not repeats.
    if (letter != 'o') {
        std::rotate(s.combHistory.begin(), s.combHistory.begin() + 1, s.combHistory.end());
        s.combHistory.back() = static_cast<oxa_int32>(minComb);
    }
    return s.current;
}

}  // namespace oxa
