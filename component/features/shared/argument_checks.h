// Argument checks that the units of several features share; a failure is
// traced in the failed-condition form at (file, facility).
#pragma once

#include "oxa/image.h"
#include "oxa/trace.h"

namespace oxa {

template <class... T>
bool ArgumentsPresent(const wchar_t* file, const wchar_t* facility, const T*... arguments) {
    if ((... && (arguments != nullptr))) return true;
    OxaTraceCondition(file, __LINE__, facility, L"every argument != 0");
    return false;
}

// The plane's row in bytes.
oxa_uint32 PlaneRowBytes(OxaImage* plane);
// 4-byte words that hold a row of the plane, the last one possibly partial.
oxa_int32 PlaneRowWords(OxaImage* plane);

// in and out of one size in bytes: a step writes the region of one from the other.
bool PlanesSameSize(OxaImage* in, OxaImage* out, const wchar_t* file, const wchar_t* facility);

}  // namespace oxa
