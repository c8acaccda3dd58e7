// The CPU loop of the motion-adaptive units.
#include <algorithm>

#include "features/deinterlace/deinterlace_support.h"
#include "features/deinterlace/motion_adaptive_planes.h"
#include "features/deinterlace/motion_adaptive_unit.h"

namespace oxa {

// Visits each byte of each field row, gathers its neighbours and old motion into a site, and
// stores the three results of maths. planes.tmp must pass the size check but is neither locked nor
// written, since the motion is updated in place.
OxaResult MotionAdaptiveRunCPU(const MotionAdaptiveTrace& trace, const MotionAdaptivePlanes& planes, oxa_int32 isOdd,
                               MotionAdaptiveMaths maths) {
    const wchar_t* const kFacility = trace.facility;
    const wchar_t* const kFile = trace.file;
    // Must come before the locks and accessors: it rules out null planes and proves that the rows
    // and bytes indexed below exist.
    if (!MotionAdaptiveCheckPlanes(trace, planes)) return OxaResult::InvalidArgument;
    OxaLockedMemory<OxaImage> prev(planes.prev, OxaLock::Read);
    OXA_CHECKED(L"pPrevField->Lock(OxaLock::Read, reinterpret_cast<void**>(&pPrevFieldHost))",
                prev.LockResult());
    OxaLockedMemory<OxaImage> curr(planes.curr, OxaLock::Read);
    OXA_CHECKED(L"pCurrField->Lock(OxaLock::Read, reinterpret_cast<void**>(&pCurrFieldHost))",
                curr.LockResult());
    OxaLockedMemory<OxaImage> next(planes.next, OxaLock::Read);
    OXA_CHECKED(L"pNextField->Lock(OxaLock::Read, reinterpret_cast<void**>(&pNextFieldHost))",
                next.LockResult());
    // Locked for both directions, because the loop reads the old motion and writes the new motion
    // into the same map.
    OxaLockedMemory<OxaImage> map(planes.map, OxaLock::ReadWrite);
    OXA_CHECKED(L"pMotionMap->Lock(OxaLock::ReadWrite, reinterpret_cast<void**>(&pMotionMapHost))",
                map.LockResult());
    OxaLockedMemory<OxaImage> out(planes.out, OxaLock::Write);
    OXA_CHECKED(L"pOutFrame->Lock(OxaLock::Write, reinterpret_cast<void**>(&pOutFrameHost))",
                out.LockResult());
    // Picks the first null host pointer, in lock order, so that the trace names one specific
    // condition even though every lock reported success.
    const wchar_t* missing = !prev.Data()   ? L"pPrevFieldHost != NULL"
                             : !curr.Data() ? L"pCurrFieldHost != NULL"
                             : !next.Data() ? L"pNextFieldHost != NULL"
                             : !map.Data()  ? L"pMotionMapHost != NULL"
                             : !out.Data()  ? L"pOutFrameHost != NULL"
                                            : nullptr;
    if (missing) {
        OxaTraceCondition(kFile, __LINE__, kFacility, missing);
        return OxaResult::Fail;
    }
    using Field = OxaMatrix2DAccessor<const oxa_uint8, AddressClamp>;
    // Counts bytes, not pixels, so interleaved chroma goes through the same loop as luma: 960
    // pixels of 2 bytes give 1920 columns.
    const oxa_int32 rowBytes = planes.out->GetWidth() * planes.out->GetPixelSize();
    // Field rows. With an odd output height the last output row is not visited.
    const oxa_int32 h = planes.out->GetHeight() / 2;
    const Field prevField(rowBytes, h, planes.prev->GetPitch(), prev.Data());
    const Field currField(rowBytes, h, planes.curr->GetPitch(), curr.Data());
    const Field nextField(rowBytes, h, planes.next->GetPitch(), next.Data());
    const OxaMatrix2DAccessor<oxa_uint8, AddressStrait> motion(rowBytes, 2 * h, planes.map->GetPitch(), map.Data());
    const OxaMatrix2DAccessor<oxa_uint8, AddressStrait> frame(rowBytes, 2 * h, planes.out->GetPitch(), out.Data());
    const auto value = [](oxa_uint8 c) { return c / 255.0f; };
    for (oxa_int32 r = 0; r < h; ++r) {
        // Each field row r covers two output rows. For r = 3, isOdd 1 puts the current row at 7
        // and the missing one at 6; isOdd 0 puts them at 6 and 7.
        const oxa_int32 missingRow = 2 * r + 1 - isOdd;
        const oxa_int32 currRow = 2 * r + isOdd;
        // The field row on the far side of the missing row. For r = 3 it is 2 when isOdd is 1
        // (output row 5) and 4 when it is 0 (output row 8). At the frame edge it clamps to r
        // itself, so a and b become equal.
        const oxa_int32 rowB = isOdd ? std::max(r - 1, 0) : std::min(r + 1, h - 1);
        // The output row of rowB, that is 2 * rowB + isOdd, clamped to match: with isOdd 1 and r =
        // 0 it is 1, the current field's own row.
        const oxa_int32 mapRowB = isOdd ? std::max(2 * r - 1, 1) : std::min(2 * r + 2, 2 * h - 2);
        // C and D extend the neighbourhood outwards. For r = 3 and isOdd 1, field rows D, B, A, C
        // are 1, 2, 3, 4, with the missing row between B and A.
        const oxa_int32 rowC = isOdd ? std::min(r + 1, h - 1) : std::max(r - 1, 0);
        const oxa_int32 rowD = isOdd ? std::max(r - 2, 0) : std::min(r + 2, h - 1);
        for (oxa_int32 x = 0; x < rowBytes; ++x) {
            const MotionAdaptiveSite site{currField,
                                          x,
                                          r,
                                          rowB,
                                          rowC,
                                          rowD,
                                          value(currField(x, r)),
                                          value(currField(x, rowB)),
                                          value(prevField(x, r)),
                                          value(nextField(x, r)),
                                          value(motion(x, currRow)),
                                          value(motion(x, mapRowB)),
                                          value(motion(x, missingRow))};
            const MotionAdaptiveValues values = maths(site);
            // The current field's row is written from out1 and not copied. If maths returns a
            // unchanged, the same byte comes back, as the rounding in MotionAdaptiveCode absorbs
            // the precision loss.
            frame(x, missingRow) = MotionAdaptiveCode(values.out0);
            frame(x, currRow) = MotionAdaptiveCode(values.out1);
            // Updating in place does not disturb later sites: m1 and m1Other come from rows of the
            // current field's parity, which this loop does not write, and this byte was already
            // read as m2.
            motion(x, missingRow) = MotionAdaptiveCode(values.out2);
        }
    }
    // Unlocks in reverse order of locking, each one checked, so a failure here still fails the
    // call after the loop has finished.
    OXA_CHECKED(L"pOutFrame->Unlock()", out.Unlock());
    OXA_CHECKED(L"pMotionMap->Unlock()", map.Unlock());
    OXA_CHECKED(L"pNextField->Unlock()", next.Unlock());
    OXA_CHECKED(L"pCurrField->Unlock()", curr.Unlock());
    OXA_CHECKED(L"pPrevField->Unlock()", prev.Unlock());
    return OxaResult::Ok;
}

}  // namespace oxa
