// MEVectorsSearchAdvKernelGPU: one launch of "FullSearch16x16AdvWithHistory",
// one work item per block of the field.
#include "features/motionestimation/me_unit_support.h"
#include "features/motionestimation/me_kernels.h"
#include "features/motionestimation/me_search_units.h"
#include "oxa/device.h"
#include "oxa/kernel_lookup.h"
#include "oxa/trace.h"

namespace oxa {

namespace {
const wchar_t kFacility[] = L"MEVectorsSearchAdvKernelGPU";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/motionestimation/mevectorssearchadvkernelgpu";
}  // namespace

// Binds arguments 0 to 11 and launches once. The unnamed parameter is the step of the CPU search;
// it is not passed on, so its value has no effect here.
OxaResult MEVectorsSearchAdvKernelGPU::Search(OxaImage* first, OxaImage* second, OxaImage* vectors,
                                              OxaBuffer* globalCoeffs, OxaImage* historyVectors, OxaImage* addInfo,
                                              oxa_uint32, oxa_uint32 direction, OxaBuffer* sceneChange,
                                              bool halfPelOutput, const oxa_uint32& halfPelType) {
    // The type is not among the kernel's arguments, so any value but 1 is refused, even when
    // halfPelOutput is false. This happens before the lookup and the checks; the CPU search also
    // accepts 0.
    if (halfPelType != 1) return OxaResult::NotImplemented;
    static const oxa_uint64 kernelId = OXA_KERNEL_ID(FullSearch16x16AdvWithHistory);
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, kernelId, kFile, __LINE__, kFacility,
                                             L"pKernel = m_pDevice->GetKernel( OXA_KERNEL_ID(FullSearch16x16AdvWithHistory) )");
    if (!pKernel) return OxaResult::Fail;
    // Must precede the binding, which already calls methods on the images.
    const OxaResult checked = MESearchCheckArguments(kFile, kFacility, first, second, vectors, globalCoeffs,
                                                     historyVectors, addInfo, sceneChange);
    if (checked != OxaResult::Ok) return checked;
    OXA_RETURN_IF_FAILED(MESetPictureArg(pKernel, 0, first, OxaInOut::InOut));
    OXA_RETURN_IF_FAILED(MESetPictureArg(pKernel, 1, second, OxaInOut::InOut));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer(2, vectors, OxaInOut::InOut));
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer(3, globalCoeffs, OxaInOut::InOut));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer(4, historyVectors, OxaInOut::InOut));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer(5, addInfo, OxaInOut::InOut));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(6, vectors->GetWidth()));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(7, vectors->GetHeight()));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(8, vectors->GetPitch() / 4));
    // One pitch, in 4-byte elements, serves vectors, historyVectors and addInfo; this holds
    // because the checks demand equal pitches.
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(9, direction));
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer(10, sceneChange, OxaInOut::InOut));
    // The flag travels as an integer, since a bool cannot be a kernel argument in OpenCL C.
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(11, halfPelOutput ? 1 : 0));
    // Groups of one item divide any field size, so the global size is the exact field and needs no
    // rounding: 120 x 68 blocks give 8160 items.
    const qor_size local[3] = {1, 1, 1};
    const qor_size global[3] = {static_cast<qor_size>(vectors->GetWidth()),
                                static_cast<qor_size>(vectors->GetHeight()), 1};
    // The result of the launch is the result of the search; nothing is read back here.
    return MEExecute(pKernel, global, local, kFile, kFacility);
}

}  // namespace oxa
