/*
 * Gives the deinterlacing methods their common groundwork: finding the ring of fields in the frame
 * context and taking fields from it, settling the parity, bounding rows and bytes by both images,
 * and launching kernels with matching work sizes. The functions keep no state between calls.
 */
#include "features/deinterlace/deinterlace_support.h"

#include <algorithm>

#include "oxa/frame_storage.h"
#include "oxa/image.h"
#include "oxa/interface_helpers.h"

namespace oxa {

bool DeintOutputHoldsFields(OxaImage* out, oxa_int32 words, oxa_int32 rows) {
    // Widened to 64 bits before multiplying, so large sizes can't overflow. 180 words and 240 rows
    // need a pitch of 720 and a height of 480.
    return out && static_cast<oxa_int64>(out->GetPitch()) >= 4 * static_cast<oxa_int64>(words) &&
           static_cast<oxa_int64>(out->GetHeight()) >= 2 * static_cast<oxa_int64>(rows);
}

OxaResult DeintExecute(OxaKernel* pKernel, qor_size words, qor_size rows, const wchar_t* kFile,
                       const wchar_t* kFacility, DeintLocalSize fallback) {
    qor_size localWorkSize[3] = {fallback.x, fallback.y, 1};
    if (pKernel->GetCompileWorkgroupSize(localWorkSize) != OxaResult::Ok || localWorkSize[0] == 0 ||
        localWorkSize[1] == 0) {
        // Both sizes are set again, since the query may have changed one or both of them.
        localWorkSize[0] = fallback.x;
        localWorkSize[1] = fallback.y;
    }
    // Rounded up so that the local size divides it: 180 words at 8 give 184 work items, four of
    // them past the last word.
    const qor_size globalWorkSize[3] = {OxaRoundUp(words, localWorkSize[0]), OxaRoundUp(rows, localWorkSize[1]), 1};
    OXA_CHECKED(L"pKernel->Execute(3, NULL, globalWorkSize, localWorkSize)",
                pKernel->Execute(3, nullptr, globalWorkSize, localWorkSize));
    return OxaResult::Ok;
}

OxaResult DeintRepeatLastRow(OxaImage* plane, oxa_int32 rows) {
    for (oxa_int32 row = rows; rows > 0 && row < plane->GetHeight(); ++row) {
        const OxaResult result = plane->CopyRegion(0, rows - 1, plane->GetWidth(), 1, plane, 0, row);
        if (result != OxaResult::Ok) return result;
    }
    return OxaResult::Ok;
}

oxa_int32 DeintFieldRowsFor(OxaImage* field, OxaImage* out) {
    // An odd output height rounds down: 5 output rows take 2 field rows.
    return std::min(field->GetHeight(), out->GetHeight() / 2);
}

oxa_int32 DeintRowBytesFor(OxaImage* field, OxaImage* out) {
    return std::min(field->GetWidth() * field->GetPixelSize(), out->GetWidth() * out->GetPixelSize());
}

oxa_int32 DeintNewestParity(OxaPropertyStorage* pFrameContext, oxa_int32 phase) {
    oxa_int32 parity = 0;
    // A stored parity of 0 still wins over a phase of 1.
    if (pFrameContext && pFrameContext->GetProperty(kDeintFieldParityKey, &parity) == OxaResult::Ok)
        return parity != 0 ? 1 : 0;
    return phase != 0 ? 1 : 0;
}

OxaCircularBuffer* GetFrameHistory(OxaPropertyStorage* pFrameContext) {
    OxaInterface* held = nullptr;
    if (!pFrameContext || pFrameContext->GetProperty(kFrameHistoryKey, &held) != OxaResult::Ok) return nullptr;
    return QueryCircularBufferInterface(held);
}

OxaFrame* QueryFrameInterface(OxaInterface* obj) { return OxaQueryInterface<OxaFrameStorage>(obj); }

OxaFrame* DeintHistoryField(OxaCircularBuffer* pHistory, oxa_uint32 age, const wchar_t* file, oxa_uint32 line,
                            const wchar_t* facility, const wchar_t* condition) {
    OxaFrame* field = QueryFrameInterface(pHistory->Get(age));
    // DeintHasNv12Planes is false for null, so an object that is no frame is traced too.
    if (DeintHasNv12Planes(field)) return field;
    OxaTraceCondition(file, line, facility, condition);
    return nullptr;
}

}  // namespace oxa
