// The cadence detector's decision per field: from the field statistics and
// the state carried over the stream, the letter of the field, its history and
// the record to publish.
#pragma once

#include <array>
#include <string>

#include "features/shared/frame_statistic_info.h"

namespace oxa {

struct CadenceState {
    static constexpr std::size_t kHistoryLength = 127;

    oxa_uint32 prevDiffCount = 0;
    oxa_int32 prevComb = 0;
    std::array<oxa_int32, 5> combHistory{};
    char expected = 'x';
    std::string history = std::string(kHistoryLength, 'x');  // the newest letter last
    bool hd = true;
    FrameStatisticInfo current{};
};

// Classifies the field whose statistics are comb, diffCount and maxDiff,
// appends its letter to the state and returns {cadenceType, phase, state}.
FrameStatisticInfo DecideCadence(CadenceState& state, oxa_uint32 comb, oxa_uint32 diffCount, oxa_uint32 maxDiff);

}  // namespace oxa
