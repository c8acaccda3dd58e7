// WeaveCPU: the interleaving of WeaveCL on locked host memory.
#include <algorithm>

#include "features/deinterlace/deinterlace_support.h"
#include "features/deinterlace/weave_units.h"
#include "oxa/cpu/matrix2d_accessor.h"

namespace oxa {

namespace {
const wchar_t kFacility[] = L"WeaveCPU";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/weavecpu";
}  // namespace

// Takes the same arguments as WeaveCL::Weave but works in bytes instead of 32-bit words. The three
// locks are held together because each pass of the loop reads both fields and writes the frame.
OxaResult WeaveCPU::Weave(OxaImage* pInPrevImage, OxaImage* pInCurrImage, OxaImage* pOutImage, oxa_int32 isOdd) {
    OxaLockedMemory<OxaImage> prev(pInPrevImage, OxaLock::Read);
    OXA_CHECKED(L"pInPrevImage->Lock(OxaLock::Read, reinterpret_cast<void**>(&pPrevFieldHost))",
                  prev.LockResult());
    OxaLockedMemory<OxaImage> curr(pInCurrImage, OxaLock::Read);
    OXA_CHECKED(L"pInCurrImage->Lock(OxaLock::Read, reinterpret_cast<void**>(&pCurrFieldHost))",
                  curr.LockResult());
    OxaLockedMemory<OxaImage> out(pOutImage, OxaLock::Write);
    OXA_CHECKED(L"pOutImage->Lock(OxaLock::Write, reinterpret_cast<void**>(&pOutImageHost))",
                  out.LockResult());
    // Picks the text of the first null pointer in lock order, so the trace names the image at
    // fault. This has to come before the accessors, which are built on these pointers.
    const wchar_t* missing = !prev.Data()   ? L"pPrevFieldHost != NULL"
                             : !curr.Data() ? L"pCurrFieldHost != NULL"
                             : !out.Data()  ? L"pOutImageHost != NULL"
                                            : nullptr;
    if (missing) {
        OxaTraceCondition(kFile, __LINE__, kFacility, missing);
        return OxaResult::Fail;
    }
    const oxa_int32 rowBytes = DeintRowBytesFor(pInCurrImage, pOutImage);
    // A previous field of another size is read at its nearest row and byte, as the kernel reads it.
    const OxaMatrix2DAccessor<const oxa_uint8, AddressClamp> prevField(
        pInPrevImage->GetWidth() * pInPrevImage->GetPixelSize(), pInPrevImage->GetHeight(), pInPrevImage->GetPitch(),
        prev.Data());
    // The current field and the output are addressed without clamping, because rowBytes and rows
    // are derived from these two images. Only the previous field may differ in size.
    const OxaMatrix2DAccessor<const oxa_uint8, AddressStrait> currField(
        rowBytes, pInCurrImage->GetHeight(), pInCurrImage->GetPitch(), curr.Data());
    const OxaMatrix2DAccessor<oxa_uint8, AddressStrait> frame(rowBytes, pOutImage->GetHeight(), pOutImage->GetPitch(),
                                                              out.Data());
    // The rows that the field gives; rows of a taller output stay as they are.
    const oxa_int32 rows = 2 * DeintFieldRowsFor(pInCurrImage, pOutImage);
    // r walks the rows of the current field: 0, 2, 4 for isOdd 1, and 1, 3, 5 for isOdd 0. Since
    // rows is even, the partner row stays below it as well.
    for (oxa_int32 r = 1 - isOdd; r < rows; r += 2) {
        // The other row of the same pair: r + 1 for isOdd 1, r - 1 for isOdd 0. With isOdd 0 and r
        // = 5 the partner is 4, and both take field row 5 / 2 = 2.
        const oxa_int32 partner = r - 1 + 2 * isOdd;
        for (oxa_int32 x = 0; x < rowBytes; ++x) {
            frame(x, r) = currField(x, r / 2);
            frame(x, partner) = prevField(x, r / 2);
        }
    }
    // The locks are released in the reverse order of taking them, each with its result checked.
    OXA_CHECKED(L"pOutImage->Unlock()", out.Unlock());
    OXA_CHECKED(L"pInCurrImage->Unlock()", curr.Unlock());
    OXA_CHECKED(L"pInPrevImage->Unlock()", prev.Unlock());
    return OxaResult::Ok;
}

}  // namespace oxa
