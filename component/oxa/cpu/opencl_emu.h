// Host twins of the image reads of the GPU kernels.
#pragma once

#include "oxa/cpu/matrix2d_accessor.h"

namespace oxa {

namespace detail {
inline constexpr const wchar_t* kOpenClEmuTraceFile =
    L"impl/components/VideoProcessor/features/oxacpucommon/openclemu";
}  // namespace detail

struct OxaUInt4 {
    oxa_uint32 s[4];
};

// The element at (x, y), or 0 outside the view (a sampler with border colour 0).
template <class T, class P>
oxa_uint32 ReadBorderZero(const OxaMatrix2DAccessor<T, P>& view, oxa_int32 x, oxa_int32 y) {
    if (x < 0 || y < 0 || x >= view.GetWidth() || y >= view.GetHeight()) return 0;
    return static_cast<oxa_uint32>(view.Element(x, y));
}

// Columns x + sa .. x + sa + 3 of row y + line, each read with border zero.
// sa lies in [-16, 16] and line in [-1, 2]; outside them the read gives zeros.
template <class T, class P>
OxaUInt4 ReadFourPixels(const OxaMatrix2DAccessor<T, P>& view, oxa_int32 x, oxa_int32 y, oxa_int32 sa,
                        oxa_int32 line) {
    OxaUInt4 r{{0, 0, 0, 0}};
    if (!(sa >= -16 && sa <= 16)) {
        OxaTraceFailedCondition(detail::kOpenClEmuTraceFile, __LINE__, L"sa>=-16 && sa<=16");
        return r;
    }
    if (!(line >= -1 && line <= 2)) {
        OxaTraceFailedCondition(detail::kOpenClEmuTraceFile, __LINE__, L"line>=-1 && line<=2");
        return r;
    }
    for (oxa_int32 i = 0; i < 4; ++i) r.s[i] = ReadBorderZero(view, x + sa + i, y + line);
    return r;
}

// The element at column x + dx of row y, read with border zero; dx lies in
// [-16, 16], outside it the read gives 0.
template <class T, class P>
oxa_uint32 ReadPixelDx(const OxaMatrix2DAccessor<T, P>& view, oxa_int32 x, oxa_int32 y, oxa_int32 dx) {
    if (!(dx >= -16 && dx <= 16)) {
        OxaTraceFailedCondition(detail::kOpenClEmuTraceFile, __LINE__, L"dx>=-16 && dx<=16");
        return 0;
    }
    return ReadBorderZero(view, x + dx, y);
}

}  // namespace oxa
