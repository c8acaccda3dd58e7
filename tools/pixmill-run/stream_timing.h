// Presentation times of the input frames and the frame rate of the output,
// in the framework's 100-ns units.
#pragma once

#include <cstdint>

#include "y4m_format.h"

namespace pixmill_run {

// The duration of one input frame, rounded to the nearest unit.
std::int64_t FrameDuration(const Y4mFormat& format);
// The presentation time of input frame index, rounded to the nearest unit.
std::int64_t FramePts(const Y4mFormat& format, long index);

// The output's frame rate: the input's times the ratio of the input duration
// to the output duration, taken as the nearest fraction with a denominator up
// to 12 (the component makes at most 12 outputs from 5 inputs), reduced.
// A non-positive output duration keeps the input's rate.
void OutputRate(const Y4mFormat& input, std::int64_t outputDuration, std::int64_t* num, std::int64_t* den);

}  // namespace pixmill_run
