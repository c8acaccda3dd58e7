// The device's assertion traces (facility "OxaDeviceImpl").
#pragma once

#include "oxa/trace.h"

namespace oxa {

inline constexpr const wchar_t* kDeviceTraceFile = L"impl/components/VideoProcessor/oxa/sources/src/oxadeviceimpl";
inline constexpr const wchar_t* kDeviceFacility = L"OxaDeviceImpl";

}  // namespace oxa

// "Assertion failed:" + message, from the device's source file.
#define OXA_DEVICE_ASSERT(message) \
    ::oxa::OxaTraceAssertion(::oxa::kDeviceTraceFile, __LINE__, ::oxa::kDeviceFacility, message)
