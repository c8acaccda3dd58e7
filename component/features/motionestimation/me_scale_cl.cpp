// MEVectorsScaleAdvancedKernelGPU: "VectorsScale16to8Adv" over the finer
// field, groups of 8 x 8 blocks with four candidates each.
#include "features/motionestimation/me_kernels.h"
#include "features/motionestimation/me_unit_support.h"
#include "features/motionestimation/me_vector_units.h"
#include "oxa/kernel_lookup.h"
#include "oxa/trace.h"

namespace oxa {

namespace {
const wchar_t kFacility[] = L"MEVectorsScaleAdvancedKernelGPU";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/motionestimation/mevectorsscaleadvancedkernelgpu";
}  // namespace

// Looks up the kernel, checks the images, binds arguments 0 to 16 and launches once over the out
// field. A null counts, or one without cells, turns the counting off and leaves the rest
// unchanged.
OxaResult MEVectorsScaleAdvancedKernelGPU::Scale(OxaImage* first, OxaImage* second, OxaImage* inVectors,
                                                 OxaImage* inAddInfo, OxaImage* outVectors, OxaImage* outAddInfo,
                                                 oxa_uint32 inputVectorsGain, MEModelHistogram* counts) {
    static const oxa_uint64 kernelId = OXA_KERNEL_ID(VectorsScale16to8Adv);
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, kernelId, kFile, __LINE__, kFacility,
                                             L"pKernel = m_pDevice->GetKernel( OXA_KERNEL_ID( VectorsScale16to8Adv ) )");
    if (!pKernel) return OxaResult::Fail;
    // The list is built before the loop starts, so all three checks run even when the first one
    // fails; the first failure in list order is returned.
    for (const OxaResult r : {MECheckPictures(kFile, kFacility, first, second),
                              MECheckField(kFile, kFacility, inVectors, inAddInfo),
                              MECheckField(kFile, kFacility, outVectors, outAddInfo)})
        if (r != OxaResult::Ok) return r;
    OXA_RETURN_IF_FAILED(MESetPictureArg(pKernel, 0, first, OxaInOut::In));
    OXA_RETURN_IF_FAILED(MESetPictureArg(pKernel, 1, second, OxaInOut::In));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer(2, inVectors, OxaInOut::In));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer(3, inAddInfo, OxaInOut::In));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer(4, outVectors, OxaInOut::Out));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer(5, outAddInfo, OxaInOut::Out));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(6, outVectors->GetWidth()));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(7, outVectors->GetHeight()));
    // The pitch is passed in 4-byte vectors rather than bytes: 256 bytes become 64.
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(8, outVectors->GetPitch() / 4));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(9, inVectors->GetWidth()));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(10, inVectors->GetHeight()));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(11, inVectors->GetPitch() / 4));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(12, inputVectorsGain));
    const bool counting = counts && counts->cells;
    // Cleared before the launch, so an empty in field or a failed launch below leaves it false.
    if (counts) counts->counted = false;
    // Without counts the kernel leaves its histogram argument alone: the in field stands in for it.
    if (counting)
        OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer(13, counts->cells, OxaInOut::InOut));
    else
        OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer(13, inVectors, OxaInOut::In));
    // The histogram's limits and pitch go in as 0 when nothing is counted, which also avoids
    // reading through a null counts.
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(14, counting ? counts->maxHorz : 0));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(15, counting ? counts->maxVert : 0));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(16, counting ? counts->pitch : 0));
    // An empty in field is a success without a launch: the kernel does not run, so it writes
    // nothing to the out fields.
    if (inVectors->GetWidth() <= 0 || inVectors->GetHeight() <= 0) return OxaResult::Ok;
    const qor_size local[3] = {8, 8, 4};
    // The global size must be a multiple of the 8 x 8 group, so an out field of 45 x 23 launches
    // 48 x 24 x 4 items, or 6 x 3 groups. The true width and height went in as arguments 6 and 7,
    // since the launch can cover positions beyond the field.
    const qor_size global[3] = {OxaRoundUp(static_cast<qor_size>(outVectors->GetWidth()), 8),
                                OxaRoundUp(static_cast<qor_size>(outVectors->GetHeight()), 8), 4};
    const OxaResult launched = MEExecute(pKernel, global, local, kFile, kFacility);
    // Callers can rely on the cells only after a launch that succeeded.
    if (counting && launched == OxaResult::Ok) counts->counted = true;
    return launched;
}

}  // namespace oxa
