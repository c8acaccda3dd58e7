// NV12 frames over new OpenCL surfaces of the shared context, on the shared device.
#pragma once

#include <memory>

#include "oxa/frame_impl.h"

namespace testing_support {

// A width x rows NV12 frame; its planes are null when the surface could not be made.
std::unique_ptr<oxa::OxaFrameImpl> NewNv12Frame(int width, int rows);

}  // namespace testing_support
