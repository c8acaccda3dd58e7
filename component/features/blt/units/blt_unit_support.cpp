#include "features/blt/units/blt_unit_support.h"

#include <algorithm>
#include <cmath>

oxa::OxaKernel* BltKernelOf(oxa::OxaDevice* device, oxa::oxa_uint64 id, const wchar_t* file, const wchar_t* facility,
                            const wchar_t* call) {
    oxa::OxaKernel* kernel = device->GetKernel(id);
    if (!kernel) oxa::OxaTraceNull(file, __LINE__, facility, call);
    return kernel;
}

oxa::qor_size BltItemsCovering(float first, float end, oxa::qor_size perItem, oxa::qor_size local) {
    const float span = std::max(0.0f, std::ceil(end) - first);
    const auto items = static_cast<oxa::qor_size>(std::ceil(span / static_cast<float>(perItem)));
    return BltRoundUp(std::max<oxa::qor_size>(items, 1), local);
}

void BltClipToPlane(BltRect& src, BltRect& dst, float width, float height) {
    const float rx = src.GetWidth() / dst.GetWidth(), ry = src.GetHeight() / dst.GetHeight();
    if (dst.left < 0) src.left -= dst.left * rx, dst.left = 0;
    if (dst.top < 0) src.top -= dst.top * ry, dst.top = 0;
    if (dst.right > width) src.right -= (dst.right - width) * rx, dst.right = width;
    if (dst.bottom > height) src.bottom -= (dst.bottom - height) * ry, dst.bottom = height;
}

BltRect BltIntersectPlane(const BltRect& rect, float width, float height) {
    return {std::max(rect.left, 0.0f), std::max(rect.top, 0.0f), std::min(rect.right, width),
            std::min(rect.bottom, height)};
}
