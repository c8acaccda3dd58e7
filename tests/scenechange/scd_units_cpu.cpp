// The host twins of the scene-change units, on locked host copies of the
// plane and buffers: the kernels' arithmetic in their order of operations.
#include "scenechange/scd_units_cpu.h"

#include <algorithm>

#include "features/scenechange/scd_math.cl.h"
#include "features/scenechange/scd_unit_support.h"
#include "features/scenechange/scene_change_record.h"
#include "oxa/cpu/locked_memory.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

// Counts luma values into one histogram per region, then scores how far those histograms lie from
// the ones kept from the previous comparison. BuildHistograms adds to the counts already in its
// buffer; CompareHistograms reads them, updates the record, stores them in normalised form as the
// next "previous" and sets them back to zero. The two therefore alternate on the same counts
// buffer. Both check their arguments before locking anything.
const wchar_t kHistogramFacility[] = L"SCDHistogramCPU";
const wchar_t kHistogramFile[] = L"impl/components/VideoProcessor/features/scenechangedetectorfilter/histogramcpu";
const wchar_t kDivergenceFacility[] = L"SCDDivergenceCPU";
const wchar_t kDivergenceFile[] = L"impl/components/VideoProcessor/features/scenechangedetectorfilter/divergencecpu";

// a[0] = the sum of a's 256 entries, added pairwise as the kernels' tree does.
void TreeSum(float* a) {
    // Works in place, so the input is destroyed: step 128 adds a[128..255] onto a[0..127], step 64
    // halves that again, down to a[0] += a[1]. Float addition depends on its order, so a simple
    // running sum could round differently from the kernels.
    for (int step = SCD_BINS / 2; step > 0; step >>= 1)
        for (int v = 0; v < step; ++v) a[v] += a[v + step];
}

// One region's smoothed histogram plus one, shifted by shift bins, over its sum.
void Normalised(const oxa_uint32* counts, int shift, float* out) {
    // f has a spare slot at each end, so a shift of -1 or 1 stays inside the array.
    float h[SCD_BINS], f[SCD_BINS + 2], sums[SCD_BINS];
    for (int v = 0; v < SCD_BINS; ++v) h[v] = static_cast<float>(counts[v]);
    // The bin that a shift uncovers keeps this 1, the value of an empty bin plus one. With shift
    // 1, bin 0 lands in f[2], f[1] stays 1, and bin 255 lands in f[257], which is not read.
    std::fill(f + 1, f + 1 + SCD_BINS, 1.0f);
    for (int v = 0; v < SCD_BINS; ++v) f[1 + v + shift] = scd_smoothed(h, v) + 1.0f;
    // Summed in a copy, because TreeSum overwrites its input and f is still needed for the
    // division.
    std::copy(f + 1, f + 1 + SCD_BINS, sums);
    TreeSum(sums);
    for (int v = 0; v < SCD_BINS; ++v) out[v] = f[1 + v] / sums[0];
}

// A region's share of one shift's sum against its previous histogram.
scd_uint RegionShare(const oxa_uint32* counts, const float* previous, int shift) {
    float cur[SCD_BINS], d1[SCD_BINS], d2[SCD_BINS];
    Normalised(counts, shift, cur);
    // A first bin of zero means there is no earlier histogram for the region; its terms are then
    // set to 0.
    const int known = previous[0] > 0.0f;
    for (int v = 0; v < SCD_BINS; ++v) {
        d1[v] = known ? scd_term(cur[v], previous[v]) : 0.0f;
        d2[v] = known ? scd_term(previous[v], cur[v]) : 0.0f;
    }
    TreeSum(d1);
    TreeSum(d2);
    return scd_region_share(d1[0], d2[0], known);
}

}  // namespace

OxaResult SCDHistogramCPU::BuildHistograms(OxaImage* pInImage, OxaBuffer* pOutHists, oxa_int32 numHistogramsDim) {
    constexpr const wchar_t* kFacility = kHistogramFacility;
    constexpr const wchar_t* kFile = kHistogramFile;
    const OxaResult checked =
        ScdCheckHistogramArgs(pInImage, pOutHists, numHistogramsDim, kFile, kFacility);
    if (checked != OxaResult::Ok) return checked;
    OxaLockedMemory<OxaImage> in(pInImage, OxaLock::Read);
    OXA_CHECKED(L"pInImage->Lock(OxaLock::Read, &pIn)", in.LockResult());
    OxaLockedMemory<OxaBuffer> out(pOutHists, OxaLock::ReadWrite);
    OXA_CHECKED(L"pOutHists->Lock(OxaLock::ReadWrite, &pOut)", out.LockResult());
    const ScdRegionSize region = ScdRegionSizeOf(pInImage, numHistogramsDim);
    const qor_size pitch = static_cast<qor_size>(pInImage->GetPitch());
    const oxa_int32 lastY = pInImage->GetHeight() - 1;
    for (oxa_int32 z = 0; z < SCD_REGIONS; ++z) {
        oxa_uint32* hist = out.As<oxa_uint32>() + SCD_BINS * z;
        // Regions are numbered row by row: with numHistogramsDim 4, z = 6 is column 2 of row 1.
        const oxa_int32 nx = z % numHistogramsDim, ny = z / numHistogramsDim;
        for (oxa_int32 y = region.heightDiv * ny; y < region.heightDiv * (ny + 1); ++y) {
            // Rows below the image repeat its last one: with lastY 9, y = 11 counts row 9 again.
            const oxa_uint8* row = in.As<const oxa_uint8>() + static_cast<qor_size>(std::min(y, lastY)) * pitch;
            for (oxa_int32 x = 4 * region.widthDiv * nx; x < 4 * region.widthDiv * (nx + 1); ++x) ++hist[row[x]];
        }
    }
    OXA_CHECKED(L"pInImage->Unlock()", in.Unlock());
    OXA_CHECKED(L"pOutHists->Unlock()", out.Unlock());
    return OxaResult::Ok;
}

OxaResult SCDDivergenceCPU::CompareHistograms(OxaBuffer* pCurrentHistograms, OxaBuffer* pPreviousHistograms,
                                              OxaBuffer* pSceneChangeValues, OxaBuffer* pSceneChangeValuesPrev,
                                              OxaBuffer* pFinalValueAndCounter) {
    constexpr const wchar_t* kFacility = kDivergenceFacility;
    constexpr const wchar_t* kFile = kDivergenceFile;
    const OxaResult checked =
        ScdCheckDivergenceArgs(pCurrentHistograms, pPreviousHistograms, pSceneChangeValues, pSceneChangeValuesPrev,
                               pFinalValueAndCounter, kFile, kFacility);
    if (checked != OxaResult::Ok) return checked;
    OxaLockedMemory<OxaBuffer> current(pCurrentHistograms, OxaLock::ReadWrite);
    OxaLockedMemory<OxaBuffer> previous(pPreviousHistograms, OxaLock::ReadWrite);
    OxaLockedMemory<OxaBuffer> values(pSceneChangeValues, OxaLock::ReadWrite);
    OxaLockedMemory<OxaBuffer> valuesPrev(pSceneChangeValuesPrev, OxaLock::ReadWrite);
    OxaLockedMemory<OxaBuffer> record(pFinalValueAndCounter, OxaLock::ReadWrite);
    for (const OxaLockedMemory<OxaBuffer>* locked : {&current, &previous, &values, &valuesPrev, &record})
        OXA_CHECKED(L"pBuffer->Lock(OxaLock::ReadWrite, &pData)",
                    locked->LockResult());
    oxa_uint32* counts = current.As<oxa_uint32>();
    float* prev = previous.As<float>();
    oxa_uint32* sums = values.As<oxa_uint32>();
    // s - 1 turns the indices 0, 1, 2 into shifts of -1, 0 and 1. The shares are added to what the
    // buffer already holds, so its contents on entry count towards the value.
    for (int r = 0; r < SCD_REGIONS; ++r)
        for (int s = 0; s < SCD_SHIFTS; ++s) sums[s] += RegionShare(counts + SCD_BINS * r, prev + SCD_BINS * r, s - 1);
    SceneChangeRecord* out = record.As<SceneChangeRecord>();
    out->value = scd_value(sums[0], sums[1], sums[2]);
    // Takes the old history and the new value, so the value has to be stored first.
    out->history = scd_history(out->history, out->value);
    out->counter = 0;
    // Only now may the previous histograms be replaced, as RegionShare has read them for all
    // shifts. The counts are cleared after this, since Normalised still needs them.
    for (int r = 0; r < SCD_REGIONS; ++r) Normalised(counts + SCD_BINS * r, 0, prev + SCD_BINS * r);
    std::fill(counts, counts + SCD_REGIONS * SCD_BINS, 0u);
    // It is the other sums buffer that is zeroed here; the sums just computed stay in
    // pSceneChangeValues.
    std::fill(valuesPrev.As<oxa_uint32>(), valuesPrev.As<oxa_uint32>() + SCD_SHIFTS, 0u);
    for (OxaLockedMemory<OxaBuffer>* locked : {&current, &previous, &values, &valuesPrev, &record})
        OXA_CHECKED(L"pBuffer->Unlock()", locked->Unlock());
    return OxaResult::Ok;
}

}  // namespace oxa
