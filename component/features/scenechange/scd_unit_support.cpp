/*
 * Checks arguments, sizes the region grid and launches kernels for the two device units. A unit
 * runs its check first, then binds its kernel arguments and ends in ScdExecute. The file and
 * facility texts come from the caller, so a failure is traced under the unit that asked.
 */
#include "features/scenechange/scd_unit_support.h"

#include "features/scenechange/scd_math.cl.h"
#include "features/scenechange/scene_change_record.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

// 9 regions x 256 bins x 4 bytes = 9216 bytes. The previous histograms hold floats, also four
// bytes a bin, so one size serves both buffers.
constexpr qor_size kHistogramsBytes = SCD_REGIONS * SCD_BINS * sizeof(oxa_uint32);
constexpr qor_size kSumsBytes = SCD_SHIFTS * sizeof(oxa_uint32);
constexpr qor_size kRecordBytes = sizeof(SceneChangeRecord);

// Reads through the pointer, so the checks below test for null first; a larger buffer passes too.
bool Holds(OxaBuffer* buffer, qor_size bytes) { return buffer->GetSize() >= bytes; }

}  // namespace

// The divisions round down: 1366 x 768 with 3 regions a side gives 1366 / 4 = 341 texels, 341 / 3
// = 113 across and 256 rows, so 3 x 113 texels cover 1356 pixels and the last 10 columns fall
// outside. numHistogramsDim must not be 0, which the histogram unit ensures by calling
// ScdCheckHistogramArgs first.
ScdRegionSize ScdRegionSizeOf(OxaImage* image, oxa_int32 numHistogramsDim) {
    return ScdRegionSize{image->GetWidth() / 4 / numHistogramsDim, image->GetHeight() / numHistogramsDim};
}

OxaResult ScdCheckHistogramArgs(OxaImage* pInImage, OxaBuffer* pOutHists, oxa_int32 numHistogramsDim,
                                const wchar_t* file, const wchar_t* facility) {
    if (!pInImage || !pOutHists) {
        OxaTraceCondition(file, __LINE__, facility, L"(pInImage != 0) && (pOutHists != 0)");
        return OxaResult::InvalidPointer;
    }
    if (numHistogramsDim < 1 || !Holds(pOutHists, kHistogramsBytes)) {
        OxaTraceCondition(file, __LINE__, facility,
                          L"numHistogramsDim > 0 && pOutHists->GetSize() >= NHistogramsTotal * NHistogramBins * "
                          L"sizeof(oxa_uint)");
        return OxaResult::InvalidArgument;
    }
    return OxaResult::Ok;
}

OxaResult ScdCheckDivergenceArgs(OxaBuffer* pCurrentHistograms, OxaBuffer* pPreviousHistograms,
                                 OxaBuffer* pSceneChangeValues, OxaBuffer* pSceneChangeValuesPrev,
                                 OxaBuffer* pFinalValueAndCounter, const wchar_t* file, const wchar_t* facility) {
    if (!pCurrentHistograms || !pPreviousHistograms || !pSceneChangeValues || !pSceneChangeValuesPrev ||
        !pFinalValueAndCounter) {
        OxaTraceCondition(file, __LINE__, facility, L"every buffer != 0");
        return OxaResult::InvalidPointer;
    }
    if (!Holds(pCurrentHistograms, kHistogramsBytes) || !Holds(pPreviousHistograms, kHistogramsBytes) ||
        !Holds(pSceneChangeValues, kSumsBytes) || !Holds(pSceneChangeValuesPrev, kSumsBytes) ||
        !Holds(pFinalValueAndCounter, kRecordBytes)) {
        OxaTraceCondition(file, __LINE__, facility, L"every buffer holds its histograms, sums or record");
        return OxaResult::InvalidArgument;
    }
    return OxaResult::Ok;
}

OxaResult ScdExecute(OxaKernel* pKernel, const qor_size global[3], const qor_size local[3], const wchar_t* file,
                     const wchar_t* facility) {
    const OxaResult err = pKernel->Execute(3, nullptr, global, local);
    if (err != OxaResult::Ok) OxaTraceCondition(file, __LINE__, facility, L"err == OxaResult::Ok");
    return err;
}

}  // namespace oxa
