// FrcVIBlurImageCPU: the 3 x 3 binomial blur in integers on locked host copies.
#include "features/framerateconversion/frc_kernel_args.h"
#include "features/framerateconversion/frc_units.h"
#include "oxa/cpu/locked_memory.h"
#include "oxa/cpu/matrix2d_accessor.h"
#include "oxa/trace.h"

namespace oxa {

namespace {
// Replaces each byte by the weighted mean of its 3 x 3 neighbourhood, with weights 4 for the
// centre, 2 for the edges and 1 for the corners. CheckBlurImages first refuses images that are
// missing, identical or unequal in size, then Blur locks both and writes the result row by row.
constexpr const wchar_t* kFacility = kFrcUnitsFacility;
constexpr const wchar_t* kFile = kFrcUnitsFile;
}  // namespace

// The caller passes its own file and facility, so a refusal is traced under the caller's name.
OxaResult CheckBlurImages(OxaImage* pSrc, OxaImage* pDst, const wchar_t* file, const wchar_t* facility) {
    if (!pSrc || !pDst) {
        OxaTraceCondition(file, __LINE__, facility, L"pSrc != 0 && pDst != 0");
        return OxaResult::InvalidArgument;
    }
    // Blurring in place would feed finished bytes into the neighbours still to come. The pitches
    // may differ, as each accessor takes its own.
    if (pSrc == pDst || pSrc->GetWidth() != pDst->GetWidth() || pSrc->GetHeight() != pDst->GetHeight() ||
        pSrc->GetPixelSize() != pDst->GetPixelSize()) {
        OxaTraceCondition(file, __LINE__, facility, L"pSrc != pDst && sizes of pSrc and pDst equal");
        return OxaResult::InvalidArgument;
    }
    return OxaResult::Ok;
}

OxaResult FrcVIBlurImageCPU::Blur(OxaImage* pSrc, OxaImage* pDst) {
    const OxaResult fits = CheckBlurImages(pSrc, pDst, kFrcUnitsFile, kFrcUnitsFacility);
    if (fits != OxaResult::Ok) return fits;
    OxaLockedMemory<OxaImage> in(pSrc, OxaLock::Read);
    OXA_CHECKED(L"pSrc->Lock(OxaLock::Read, &pSrcData)", in.LockResult());
    OxaLockedMemory<OxaImage> out(pDst, OxaLock::Write);
    OXA_CHECKED(L"pDst->Lock(OxaLock::Write, &pDstData)", out.LockResult());
    // The width is in bytes, so every byte counts as a sample.
    const oxa_int32 width = pSrc->GetWidth() * pSrc->GetPixelSize();
    const oxa_int32 height = pSrc->GetHeight();
    // Reads go one step past each border, so the source clamps; writes stay in range.
    const OxaMatrix2DAccessor<const oxa_uint8, AddressClamp> src(width, height, pSrc->GetPitch(), in.Data());
    const OxaMatrix2DAccessor<oxa_uint8, AddressStrait> dst(width, height, pDst->GetPitch(), out.Data());
    for (oxa_int32 y = 0; y < height; ++y)
        for (oxa_int32 x = 0; x < width; ++x) {
            const int edges = src(x - 1, y) + src(x + 1, y) + src(x, y - 1) + src(x, y + 1);
            const int corners = src(x - 1, y - 1) + src(x + 1, y - 1) + src(x - 1, y + 1) + src(x + 1, y + 1);
            // The 8 rounds to nearest: a lone 10 gives 48 / 16 = 3. All 255 gives 4088 / 16 = 255,
            // so the cast cannot overflow.
            dst(x, y) = static_cast<oxa_uint8>((4 * src(x, y) + 2 * edges + corners + 8) / 16);
        }
    OXA_CHECKED(L"pSrc->Unlock()", in.Unlock());
    OXA_CHECKED(L"pDst->Unlock()", out.Unlock());
    return OxaResult::Ok;
}

}  // namespace oxa
