// The single-precision reciprocal that CPU units use where their kernel takes one.
#pragma once

#include "oxa/types.h"

namespace oxa {

// 1/x of the float with the bits given: denormals pass unchanged, NaNs are
// returned as they are, ±0 give ±infinity, |x| > 2^126 gives a signed zero.
oxa_float SoftFloatReciprocal(oxa_uint32 bits);

}  // namespace oxa
