// The device units of the scene-change detector: "SCDHistogram" and "SCDDivergence".
#include "features/scenechange/scd_kernels.h"
#include "features/scenechange/scd_math.cl.h"
#include "features/scenechange/scd_unit_support.h"
#include "features/scenechange/scd_units.h"
#include "oxa/device.h"
#include "oxa/kernel_lookup.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

// Trace texts, one pair per unit. Each method renames its own pair to kFacility and kFile, so the
// tracing lines read the same in both.
const wchar_t kHistogramFacility[] = L"SCDHistogramGPU";
const wchar_t kHistogramFile[] = L"impl/components/VideoProcessor/features/scenechangedetectorfilter/histogramgpu";
const wchar_t kDivergenceFacility[] = L"SCDDivergenceGPU";
const wchar_t kDivergenceFile[] = L"impl/components/VideoProcessor/features/scenechangedetectorfilter/divergencegpu";

}  // namespace

// Binds five arguments and launches the kernel, which adds to the counts already in pOutHists.
// Nothing is cleared here: in the detector, the comparison that follows leaves the buffer cleared
// for the next frame.
OxaResult SCDHistogramGPU::BuildHistograms(OxaImage* pInImage, OxaBuffer* pOutHists, oxa_int32 numHistogramsDim) {
    constexpr const wchar_t* kFacility = kHistogramFacility;
    constexpr const wchar_t* kFile = kHistogramFile;
    const OxaResult checked =
        ScdCheckHistogramArgs(pInImage, pOutHists, numHistogramsDim, kFile, kFacility);
    if (checked != OxaResult::Ok) return checked;
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, OXA_KERNEL_ID(SCDHistogram), kFile, __LINE__,
                                             kFacility,
                                             L"pKernel = m_pDevice->GetKernel( OXA_KERNEL_ID( SCDHistogram ))");
    if (!pKernel) return OxaResult::Fail;
    // With three regions a side, a plane 11 pixels wide gives 11 / 4 / 3 = 0 and returns Ok below
    // with pOutHists unchanged, while 12 pixels give one texel per region and go on to the launch.
    const ScdRegionSize region = ScdRegionSizeOf(pInImage, numHistogramsDim);
    // A plane under one texel per region has nothing to count.
    if (region.widthDiv == 0) return OxaResult::Ok;
    // Supplies the argument positions 0 to 4, so the order of the calls below has to follow the
    // kernel's parameter list.
    oxa_uint32 argInd = 0;
    OXA_CHECKED(L"pKernel->SetArgBuffer(argInd++, pOutHists)",
                pKernel->SetArgBuffer(argInd++, pOutHists));
    // Viewed as RGBA bytes, one texel carries four neighbouring luma pixels, which is why widthDiv
    // is counted in units of 4 pixels.
    OXA_CHECKED(L"pKernel->SetArgImageAs(argInd++, pInImage, OxaChannelOrder::RGBA, OxaChannelType::UnsignedInt8, "
                L"OxaInOut::InOut)",
                pKernel->SetArgImageAs(argInd++, pInImage, OxaChannelOrder::RGBA, OxaChannelType::UnsignedInt8,
                                       OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgInt(argInd++, widthDiv)",
                pKernel->SetArgInt(argInd++, region.widthDiv));
    OXA_CHECKED(L"pKernel->SetArgInt(argInd++, heightDiv)",
                pKernel->SetArgInt(argInd++, region.heightDiv));
    OXA_CHECKED(L"pKernel->SetArgInt(argInd++, numHistogramsDim)",
                pKernel->SetArgInt(argInd++, numHistogramsDim));
    // 16 bands x 9 regions = 144 work items, each a work-group of its own. The region count is the
    // constant SCD_REGIONS, which matches the numHistogramsDim of 3 that the detector passes.
    const qor_size global[3] = {1, SCD_BANDS, SCD_REGIONS};
    const qor_size local[3] = {1, 1, 1};
    return ScdExecute(pKernel, global, local, kFile, kFacility);
}

OxaResult SCDDivergenceGPU::CompareHistograms(OxaBuffer* pCurrentHistograms, OxaBuffer* pPreviousHistograms,
                                              OxaBuffer* pSceneChangeValues, OxaBuffer* pSceneChangeValuesPrev,
                                              OxaBuffer* pFinalValueAndCounter) {
    constexpr const wchar_t* kFacility = kDivergenceFacility;
    constexpr const wchar_t* kFile = kDivergenceFile;
    const OxaResult checked =
        ScdCheckDivergenceArgs(pCurrentHistograms, pPreviousHistograms, pSceneChangeValues, pSceneChangeValuesPrev,
                               pFinalValueAndCounter, kFile, kFacility);
    if (checked != OxaResult::Ok) return checked;
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, OXA_KERNEL_ID(SCDDivergence), kFile, __LINE__,
                                             kFacility,
                                             L"pKernel = m_pDevice->GetKernel( OXA_KERNEL_ID( SCDDivergence ))");
    if (!pKernel) return OxaResult::Fail;
    oxa_uint32 argInd = 0;
    // All five buffers are bound InOut because the comparison changes every one: it clears the
    // current histograms, replaces the previous ones, adds to one set of sums, zeroes the other
    // and updates the record.
    OXA_CHECKED(L"pKernel->SetArgBuffer(argInd++, pCurrentHistograms)",
                pKernel->SetArgBuffer(argInd++, pCurrentHistograms, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgBuffer(argInd++, pPreviousHistograms)",
                pKernel->SetArgBuffer(argInd++, pPreviousHistograms, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgBuffer(argInd++, pSceneChangeValues)",
                pKernel->SetArgBuffer(argInd++, pSceneChangeValues, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgBuffer(argInd++, pSceneChangeValuesPrev)",
                pKernel->SetArgBuffer(argInd++, pSceneChangeValuesPrev, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgBuffer(argInd++, pFinalValueAndCounter)",
                pKernel->SetArgBuffer(argInd++, pFinalValueAndCounter, OxaInOut::InOut));
    // 2304 items across in groups of 256 give 9 groups, one per region, and 3 shifts make that 27,
    // equal to SCD_GROUPS. The record's counter counts finished groups, so this grid and
    // SCD_GROUPS have to change together.
    const qor_size global[3] = {SCD_REGIONS * SCD_BINS, SCD_SHIFTS, 1};
    const qor_size local[3] = {SCD_BINS, 1, 1};
    return ScdExecute(pKernel, global, local, kFile, kFacility);
}

}  // namespace oxa
