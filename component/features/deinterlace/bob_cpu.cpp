// BobCPU: the line doubling of BobCL on locked host memory.
#include <algorithm>

#include "features/deinterlace/bob_units.h"
#include "features/deinterlace/deinterlace_support.h"
#include "oxa/cpu/matrix2d_accessor.h"

namespace oxa {

namespace {
const wchar_t kFacility[] = L"BobCPU";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/bobcpu";
}  // namespace

OxaResult BobCPU::BOB(OxaImage* pInImage, OxaImage* pOutImage, oxa_int32 isOdd) {
    OxaLockedMemory<OxaImage> in(pInImage, OxaLock::Read);
    OXA_CHECKED(L"pInImage->Lock(OxaLock::Read, reinterpret_cast<void**>(&pInMem))",
                  in.LockResult());
    OxaLockedMemory<OxaImage> out(pOutImage, OxaLock::Write);
    OXA_CHECKED(L"pOutImage->Lock(OxaLock::Write, reinterpret_cast<void**>(&pOutMem))",
                  out.LockResult());
    // Tested apart from the lock results, since the accessors below would dereference a null
    // pointer.
    if (!in.Data() || !out.Data()) {
        OxaTraceCondition(kFile, __LINE__, kFacility, in.Data() ? L"pOutMem != NULL" : L"pInMem != NULL");
        return OxaResult::Fail;
    }
    // Counted in bytes, so interleaved UV needs no special case: the filter is purely vertical and
    // each byte meets only bytes of its own column.
    const oxa_int32 rowBytes = DeintRowBytesFor(pInImage, pOutImage);
    const oxa_int32 fieldRows = DeintFieldRowsFor(pInImage, pOutImage);
    const OxaMatrix2DAccessor<const oxa_uint8, AddressStrait> field(rowBytes, fieldRows, pInImage->GetPitch(),
                                                                    in.Data());
    const OxaMatrix2DAccessor<oxa_uint8, AddressStrait> frame(rowBytes, pOutImage->GetHeight(), pOutImage->GetPitch(),
                                                              out.Data());
    // The rows that the field gives; rows of a taller output stay as they are.
    const oxa_int32 rows = 2 * fieldRows;
    // r runs over the rows the field lacks: 1, 3, 5 for isOdd 0 and 0, 2, 4 for isOdd 1. The start
    // value relies on isOdd being 0 or 1.
    for (oxa_int32 r = 1 - isOdd; r < rows; r += 2) {
        const oxa_int32 y = r / 2;
        // The field row on the other side of r. With isOdd 1 and r = 2, y is 1, the neighbour is 0
        // and the partner row is 3. At the frame edge the clamp makes neighbour equal y, so the
        // average returns the row itself.
        const oxa_int32 neighbour = isOdd ? std::max(y - 1, 0) : std::min(y + 1, fieldRows - 1);
        const oxa_int32 partner = r - 1 + 2 * isOdd;
        for (oxa_int32 x = 0; x < rowBytes; ++x) {
            const oxa_uint8 value = field(x, y);
            // The sum is formed in int, so 255 + 255 + 1 cannot wrap; the added 1 rounds halves
            // up, 10 and 13 giving 12.
            frame(x, r) = static_cast<oxa_uint8>((value + field(x, neighbour) + 1) >> 1);
            frame(x, partner) = value;
        }
    }
    // Unlocked explicitly so that a failed unlock reaches the caller.
    OXA_CHECKED(L"pOutImage->Unlock()", out.Unlock());
    OXA_CHECKED(L"pInImage->Unlock()", in.Unlock());
    return OxaResult::Ok;
}

}  // namespace oxa
