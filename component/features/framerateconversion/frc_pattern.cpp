/*
 * Turns a pattern record into the decisions the pipeline needs. The record lists group lengths up
 * to a 0 and holds the output's position, counted from 1, in entry kFrcPositionEntry. The summary
 * is computed first and passed to the two tests, whose answer then selects how the coefficient is
 * formed.
 */
#include "features/framerateconversion/frc_pattern.h"

#include <cmath>

namespace oxa {

FrcPatternSummary SummarizeFrcPattern(const frcFramePatternInfo& info) {
    FrcPatternSummary s{0, 0, false};
    for (oxa_uint32 i = 0; i < kFrcPositionEntry && info.entries[i] != 0; ++i) {
        s.sum += info.entries[i];
        ++s.groups;
        if (info.entries[i] == 1) s.hasSingle = true;
    }
    return s;
}

bool FrcNeedsConversion(const frcFramePatternInfo& info, const FrcPatternSummary& summary) {
    // Position 0 passes this test; the coefficient is then 0.
    return !summary.hasSingle && info.entries[kFrcPositionEntry] <= summary.sum && summary.sum > summary.groups;
}

bool FrcIsUniform(const frcFramePatternInfo& info, const FrcPatternSummary& summary) {
    if (summary.hasSingle) return false;
    oxa_uint32 a = 0, g = 0, c = 0;
    for (oxa_uint32 k = 0; k < summary.sum; ++k) {
        // Each output adds N to a, and passing S closes a group. For S = 5, N = 2 the groups come
        // out as 3 then 2, so {3, 2} is uniform and {2, 3} is not.
        if (a >= summary.sum) {
            a -= summary.sum;
            if (c != info.entries[g]) return false;
            ++g;
            c = 0;
        }
        a += summary.groups;
        ++c;
    }
    return true;
}

oxa_float FrcInterpolationCoefficient(const frcFramePatternInfo& info, bool uniform) {
    const oxa_uint32 position = info.entries[kFrcPositionEntry];
    if (position == 0) return 0.0f;
    if (uniform) {
        const FrcPatternSummary s = SummarizeFrcPattern(info);
        // For {3, 2}, positions 1 to 5 give 0, 0.4, 0.8, 0.2 and 0.6.
        const oxa_float x = static_cast<oxa_float>((position - 1) * s.groups) / static_cast<oxa_float>(s.sum);
        return x - std::floor(x);
    }
    oxa_uint32 p = position - 1;
    for (oxa_uint32 i = 0; i < kFrcPositionEntry && info.entries[i] != 0; ++i) {
        // For {2, 3}, position 4 leaves p = 1 in the second group, giving 1/3.
        if (p < info.entries[i]) return static_cast<oxa_float>(p) / static_cast<oxa_float>(info.entries[i]);
        p -= info.entries[i];
    }
    return 0.0f;
}

}  // namespace oxa
