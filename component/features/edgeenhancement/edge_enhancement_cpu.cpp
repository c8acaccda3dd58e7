// EdgeEnhancementCPU: the kernel's per-pixel rule on locked host memory.
#include <algorithm>

#include "features/edgeenhancement/edge_enhancement_units.h"
#include "oxa/cpu/locked_memory.h"
#include "oxa/cpu/matrix2d_accessor.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"EdgeEnhancementCPU";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/edgeenhancementfilter/edgeenhancementcpu";

// The clamping minimum clampMin, the threshold Te and the ceiling C0.
constexpr int clampMin = 30;
constexpr int Te = 10;
constexpr int C0 = 25;

// The signed push of c' away from n (both raised to clampMin first).
int Push(int c, int n) {
    // Raising both values to clampMin first makes differences inside the dark range vanish: c = 20
    // and n = 10 both become 30 and give 0.
    const int d = std::max(c, clampMin) - std::max(n, clampMin);
    // Differences up to Te count as noise and give 0, and the rest is capped at C0. For c = 60, n
    // = 40, d is 20 and the result 10; for c = 40, n = 100, d is -60 and the result -25.
    const int q = std::clamp(std::abs(d) - Te, 0, C0);
    return d < 0 ? -q : q;
}

}  // namespace

OxaResult EdgeEnhancementCPU::Enhance(OxaImage* pInputPlaneY, OxaImage* pOutputPlaneY, oxa_float strength) {
    const OxaResult fits = CheckEnhancePlanes(pInputPlaneY, pOutputPlaneY, kFile, kFacility);
    if (fits != OxaResult::Ok) return fits;
    OxaLockedMemory<OxaImage> in(pInputPlaneY, OxaLock::Read);
    OXA_CHECKED(L"pInputPlaneY->Lock(OxaLock::Read, (void**)&pInSrcData)", in.LockResult());
    OxaLockedMemory<OxaImage> out(pOutputPlaneY, OxaLock::ReadWrite);
    OXA_CHECKED(L"pOutputPlaneY->Lock(OxaLock::ReadWrite, (void**)&pOutDstData)", out.LockResult());
    // A row is handled as bytes, so the pixel size is multiplied in; CheckEnhancePlanes has
    // already made it equal for both planes.
    const oxa_int32 width = pInputPlaneY->GetWidth() * pInputPlaneY->GetPixelSize();
    const oxa_int32 height = pInputPlaneY->GetHeight();
    // The neighbour loop asks for x = -1 and x = width at the borders, so the source needs the
    // clamping address mode; dst is given coordinates inside the plane.
    const OxaMatrix2DAccessor<const oxa_uint8, AddressClamp> src(width, height, pInputPlaneY->GetPitch(), in.Data());
    const OxaMatrix2DAccessor<oxa_uint8, AddressStrait> dst(width, height, pOutputPlaneY->GetPitch(), out.Data());
    for (oxa_int32 y = 0; y < height; ++y) {
        for (oxa_int32 x = 0; x < width; ++x) {
            const int c = src(x, y);
            // Eight pushes of at most 25 keep t within -200 .. 200.
            int t = 0;
            for (oxa_int32 dy = -1; dy <= 1; ++dy)
                for (oxa_int32 dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0) t += Push(c, src(x + dx, y + dy));
            // With c = 100 and all neighbours at 80, each push is 10 and t is 80; a strength of
            // 0.5 gives 140.
            const oxa_float value = static_cast<oxa_float>(c) + strength * static_cast<oxa_float>(t);
            // Negative values are cut before 0.5 is added, so that truncation rounds to nearest;
            // the limit of 255 must come before the narrowing cast, which would otherwise wrap.
            dst(x, y) = static_cast<oxa_uint8>(std::min(static_cast<int>(std::max(value, 0.0f) + 0.5f), 255));
        }
    }
    OXA_CHECKED(L"pInputPlaneY->Unlock()", in.Unlock());
    OXA_CHECKED(L"pOutputPlaneY->Unlock()", out.Unlock());
    return OxaResult::Ok;
}

}  // namespace oxa
