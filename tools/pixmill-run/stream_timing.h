// Presentation times of the input frames, in the framework's 100-ns units.
#pragma once

#include <cstdint>

#include "y4m_format.h"

namespace pixmill_run {

// The duration of one input frame, rounded to the nearest unit.
std::int64_t FrameDuration(const Y4mFormat& format);
// The presentation time of input frame index, rounded to the nearest unit.
// Throws ToolError, naming the rate, when that time and its duration do not
// fit the 64-bit times.
std::int64_t FramePts(const Y4mFormat& format, long index);

}  // namespace pixmill_run
