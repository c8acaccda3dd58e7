// Set-ups that are tried again: an object whose first contents could not be
// written is released, so that a step which sets it up while it is missing
// sets it up again on the next frame.
#pragma once

#include "oxa/types.h"

namespace oxa {

// result; object is released when result is a failure.
template <class Ptr>
OxaResult ReleasedOnFailure(Ptr& object, OxaResult result) {
    if (result != OxaResult::Ok) object.Release();
    return result;
}

}  // namespace oxa
