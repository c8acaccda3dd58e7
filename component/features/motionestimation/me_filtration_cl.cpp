// MEVectorsFiltrationKernelGPU: "MedianFilter3x3" over a field, groups of 16 x 4 vectors.
#include "features/motionestimation/me_kernels.h"
#include "features/motionestimation/me_unit_support.h"
#include "features/motionestimation/me_vector_units.h"
#include "oxa/kernel_lookup.h"
#include "oxa/trace.h"

namespace oxa {

namespace {
// Runs one median pass over a motion vector field and its additional info field, writing both
// results to separate output images. Filter looks up the kernel, checks the fields, binds the four
// images followed by the output's size and pitch, and launches. It keeps no results of its own
// between calls, and each failing step ends the call before the launch.
const wchar_t kFacility[] = L"MEVectorsFiltrationKernelGPU";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/motionestimation/mevectorsfiltrationkernelgpu";
}  // namespace

OxaResult MEVectorsFiltrationKernelGPU::Filter(OxaImage* inVectors, OxaImage* inAddInfo, OxaImage* outVectors,
                                               OxaImage* outAddInfo) {
    static const oxa_uint64 kernelId = OXA_KERNEL_ID(MedianFilter3x3);
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, kernelId, kFile, __LINE__, kFacility,
                                             L"pKernel = m_pDevice->GetKernel( OXA_KERNEL_ID( MedianFilter3x3 ) )");
    if (!pKernel) return OxaResult::Fail;
    // Both pairs are checked before the loop looks at either result, so a bad input pair does not
    // keep the output pair from being checked. The first failure is the one returned.
    for (const OxaResult r : {MECheckField(kFile, kFacility, inVectors, inAddInfo),
                              MECheckField(kFile, kFacility, outVectors, outAddInfo)})
        if (r != OxaResult::Ok) return r;
    const OxaResult sized = MECheckSameFields(kFile, kFacility, inVectors, outVectors);
    if (sized != OxaResult::Ok) return sized;
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer(0, inVectors, OxaInOut::In));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer(1, inAddInfo, OxaInOut::In));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer(2, outVectors, OxaInOut::Out));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer(3, outAddInfo, OxaInOut::Out));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(4, outVectors->GetWidth()));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(5, outVectors->GetHeight()));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(6, outVectors->GetPitch() / 4));
    const qor_size local[3] = {16, 4, 1};
    // The global size must be a multiple of the group size, so a 100 x 30 field launches 112 x 32
    // items. The true width and height travel separately as arguments 4 and 5.
    const qor_size global[3] = {OxaRoundUp(static_cast<qor_size>(outVectors->GetWidth()), 16),
                                OxaRoundUp(static_cast<qor_size>(outVectors->GetHeight()), 4), 1};
    return MEExecute(pKernel, global, local, kFile, kFacility);
}

}  // namespace oxa
