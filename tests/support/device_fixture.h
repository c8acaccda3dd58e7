// One stand-in context with OpenCL and one initialised device, shared by the
// tests of a binary.
#pragma once

#include "oxa/device_impl.h"

namespace testing_support {

// The shared device (created at first use, destroyed when the binary's tests end);
// null when the context has no OpenCL device.
oxa::OxaDeviceImpl* SharedDevice();
qor::QORContextEx* SharedContext();

}  // namespace testing_support
