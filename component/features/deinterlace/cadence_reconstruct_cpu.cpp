// CadenceReconstructCPU: the weave of CadenceReconstructCL on locked host memory.
#include "features/deinterlace/cadence_units.h"
#include "features/deinterlace/deinterlace_support.h"
#include "oxa/cpu/matrix2d_accessor.h"

namespace oxa {

namespace {
const wchar_t kFacility[] = L"CadenceReconstructCPU";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/cadencereconstructcpu";
}  // namespace

OxaResult CadenceReconstructCPU::ReconstructWeave(OxaImage* pTop, OxaImage* pBottom, OxaImage* pOut, oxa_int32) {
    if (!pTop || !pBottom || !pOut) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pTop && pBottom && pOut");
        return OxaResult::InvalidPointer;
    }
    // The fields are locked for reading and the output for writing. Each lock result is checked
    // before the next plane is locked.
    OxaLockedMemory<OxaImage> top(pTop, OxaLock::Read);
    OXA_CHECKED(L"pTop->Lock(OxaLock::Read, (void**)&pTopHost)", top.LockResult());
    OxaLockedMemory<OxaImage> bottom(pBottom, OxaLock::Read);
    OXA_CHECKED(L"pBottom->Lock(OxaLock::Read, (void**)&pBottomHost)", bottom.LockResult());
    OxaLockedMemory<OxaImage> out(pOut, OxaLock::Write);
    OXA_CHECKED(L"pOut->Lock(OxaLock::Write, (void**)&pOutHost)", out.LockResult());
    // The host pointers are checked apart from the lock results. Only the first null one, in the
    // order top, bottom, output, is named in the trace.
    const wchar_t* missing = !top.Data()      ? L"pTopHost != NULL"
                             : !bottom.Data() ? L"pBottomHost != NULL"
                             : !out.Data()    ? L"pOutHost != NULL"
                                              : nullptr;
    if (missing) {
        OxaTraceCondition(kFile, __LINE__, kFacility, missing);
        return OxaResult::Fail;
    }
    const CadenceFieldSize size = CadenceWovenSize(pTop, pBottom, pOut);
    // Rounds up because the even rows outnumber the odd ones when the height is odd: 5 output rows
    // take rows 0, 2 and 4 from three top rows, and rows 1 and 3 from two bottom rows.
    const oxa_int32 fieldRows = (size.height + 1) / 2;
    using Field = OxaMatrix2DAccessor<const oxa_uint8, AddressStrait>;
    const Field topField(size.width, fieldRows, pTop->GetPitch(), top.Data());
    const Field bottomField(size.width, size.height / 2, pBottom->GetPitch(), bottom.Data());
    const OxaMatrix2DAccessor<oxa_uint8, AddressStrait> frame(size.width, size.height, pOut->GetPitch(), out.Data());
    for (oxa_int32 y = 0; y < size.height; ++y) {
        // Output row 5 is odd and comes from bottom row 5 / 2 = 2; row 4 comes from top row 2.
        const Field& field = (y & 1) ? bottomField : topField;
        // x counts bytes, as the accessors are over oxa_uint8 and the width is in row bytes, so a
        // chroma pair is copied as two steps.
        for (oxa_int32 x = 0; x < size.width; ++x) frame(x, y) = field(x, y / 2);
    }
    // Unlocked explicitly so that a failure to unlock is checked, the output first.
    OXA_CHECKED(L"pOut->Unlock()", out.Unlock());
    OXA_CHECKED(L"pBottom->Unlock()", bottom.Unlock());
    OXA_CHECKED(L"pTop->Unlock()", top.Unlock());
    return OxaResult::Ok;
}

}  // namespace oxa
