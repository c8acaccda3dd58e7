// SubFieldsSplitterCPU: the field's rows copied on locked host memory.
#include <algorithm>
#include <cstring>

#include "features/deinterlace/deinterlace_support.h"
#include "features/deinterlace/subfields_splitter_units.h"

namespace oxa {

namespace {
const wchar_t kFacility[] = L"SubfieldsSplitterCPU";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/subfieldssplittercpu";
}  // namespace

// Planes are split in order and the first failure ends the loop, so after an error the earlier
// planes already hold their new field.
OxaResult SubFieldsSplitterCPU::SplitPlanes(const SplitPlane* planes, oxa_int32 count, oxa_int32 top0bot1) {
    for (oxa_int32 i = 0; i < count && i < kMaxPlanes; ++i)
        OXA_RETURN_IF_FAILED(SplitOne(planes[i].in, planes[i].out, top0bot1));
    return OxaResult::Ok;
}

OxaResult SubFieldsSplitterCPU::SplitOne(OxaImage* pInImage, OxaImage* pOutImage, oxa_int32 top0bot1) {
    // Both images stay locked until every row is copied, because the loop reads and writes through
    // their host pointers.
    OxaLockedMemory<OxaImage> src(pInImage, OxaLock::ReadWrite);
    OXA_CHECKED(L"pInImage->Lock(OxaLock::ReadWrite, reinterpret_cast<void**>(&pHostSrc))",
                  src.LockResult());
    OxaLockedMemory<OxaImage> dst(pOutImage, OxaLock::ReadWrite);
    OXA_CHECKED(L"pOutImage->Lock(OxaLock::ReadWrite, reinterpret_cast<void**>(&pHostDst))",
                  dst.LockResult());
    const qor_size rowBytes = static_cast<qor_size>(pInImage->GetWidth()) * static_cast<qor_size>(pInImage->GetPixelSize());
    // Halving rounds down, which keeps the last source row inside the plane: 5 input rows give 2
    // field rows, and with top0bot1 1 the last one read is 2 * 1 + 1 = 3.
    const oxa_int32 rows = std::min(pOutImage->GetHeight(), pInImage->GetHeight() / 2);
    for (oxa_int32 i = 0; i < rows; ++i)
        std::memcpy(dst.Data() + static_cast<qor_size>(i) * pOutImage->GetPitch(),
                    src.Data() + static_cast<qor_size>(2 * i + top0bot1) * pInImage->GetPitch(),
                    std::min(rowBytes, static_cast<qor_size>(pOutImage->GetPitch())));
    // Unlocking by hand, not just at scope exit, lets a failed unlock be checked.
    OXA_CHECKED(L"pInImage->Unlock()", src.Unlock());
    OXA_CHECKED(L"pOutImage->Unlock()", dst.Unlock());
    return OxaResult::Ok;
}

}  // namespace oxa
