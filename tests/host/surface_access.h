// Test access to stand-in surfaces: one context with every device, and the
// pixels of a plane read or written whatever its memory type.
#pragma once

#include <cstdint>
#include <vector>

#include "qor/context.h"
#include "qor/standin.h"

namespace host_test {

// A context with every device initialised, shared by the tests of a binary.
qor::QORContext* FullContext();

// The plane's window, rows packed (width x pixel size bytes each).
std::vector<std::uint8_t> ReadPlane(qor::QORSurface* surface, qor::qor_uint32 plane);
void WritePlane(qor::QORSurface* surface, qor::qor_uint32 plane, const std::vector<std::uint8_t>& pixels);
// Bytes that differ from plane to plane and from seed to seed.
std::vector<std::uint8_t> Pattern(qor::QORSurface* surface, qor::qor_uint32 plane, std::uint32_t seed);
void FillPatterns(qor::QORSurface* surface, std::uint32_t seed);

}  // namespace host_test
