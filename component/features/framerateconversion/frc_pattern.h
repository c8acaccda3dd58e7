// What the frame-rate converter reads from one output's pattern record.
#pragma once

#include "features/shared/frc_frame_pattern_info.h"

namespace oxa {

// The group lengths up to the first 0 (at most 255 of them).
struct FrcPatternSummary {
    oxa_uint32 sum;     // S: outputs per cycle
    oxa_uint32 groups;  // N: inputs per cycle
    bool hasSingle;     // a group of length 1: the input runs at the output rate
};

FrcPatternSummary SummarizeFrcPattern(const frcFramePatternInfo& info);

// The output needs a made picture: no group of 1, the position within the
// cycle, more outputs than inputs.
bool FrcNeedsConversion(const frcFramePatternInfo& info, const FrcPatternSummary& summary);

// The groups are the even spread of S outputs over N inputs (the last group
// follows from the sum and is not compared); never with a group of 1.
bool FrcIsUniform(const frcFramePatternInfo& info, const FrcPatternSummary& summary);

// The output's place between its reference inputs, in [0, 1): on the input
// time line when uniform, else within its group.
oxa_float FrcInterpolationCoefficient(const frcFramePatternInfo& info, bool uniform);

}  // namespace oxa
