// CadenceDetectCL: the "CalcDiffAndWave" kernel over three field Y planes.
#include "features/deinterlace/cadence_units.h"
#include "features/deinterlace/deinterlace_kernels.h"
#include "features/deinterlace/deinterlace_support.h"
#include "oxa/device.h"
#include "oxa/kernel_lookup.h"

namespace oxa {

namespace {
const wchar_t kFacility[] = L"CadenceDetectCL";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/cadencedetectcl";
}  // namespace

OxaResult CadenceDetectCL::CadenceFeatureExtracting(OxaImage* pPrevField, OxaImage* pCurrField, OxaImage* pNextField,
                                                    oxa_int32 isOddField, OxaBuffer* pDetectionResult) {
    // The function-local static computes the id once and shares it among all instances.
    static const oxa_uint64 m_KernelIdCadenceDetect = OXA_KERNEL_ID(CalcDiffAndWave);
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, m_KernelIdCadenceDetect, kFile, __LINE__, kFacility,
                                             L"pKernel = m_pDevice->GetKernel( m_KernelIdCadenceDetect )");
    if (!pKernel) return OxaResult::Fail;
    // Done before the fields are measured or bound, so bad arguments leave the kernel untouched.
    const OxaResult checked =
        CadenceCheckDetectArguments(pPrevField, pCurrField, pNextField, pDetectionResult, kFile, kFacility);
    if (checked != OxaResult::Ok) return checked;
    const CadenceFieldSize size = CadenceMeasuredSize(pPrevField, pCurrField, pNextField);
    // No texel column or row pair to measure: the statistics stay as they are.
    if (size.width / 4 < 3 || size.height / 2 < 3) return OxaResult::Ok;
    // Binds four 8-bit luma pixels as one 32-bit texel: a row of 1920 pixels is read as 480
    // texels.
    const auto asWords = [&](oxa_uint32 index, OxaImage* field) {
        return pKernel->SetArgImageAs(index, field, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::In);
    };
    OXA_RETURN_IF_FAILED(asWords(0, pPrevField));
    OXA_RETURN_IF_FAILED(asWords(1, pCurrField));
    OXA_RETURN_IF_FAILED(asWords(2, pNextField));
    // The units differ: width goes in as pixels, height as row pairs, so a 1920 by 540 field
    // passes 1920 and 270.
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(3, size.width));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(4, size.height / 2));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(5, isOddField));
    // The buffer is not cleared here. Detect zeroes it beforehand, and those zeros remain the
    // result when the size check above returns early.
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer(6, pDetectionResult));
    // Columns round up and rows round down: 1922 pixels give 481 items, while 541 rows give 270
    // pairs and the odd last row adds no item.
    return DeintExecute(pKernel, static_cast<qor_size>((size.width + 3) / 4), static_cast<qor_size>(size.height / 2),
                        kFile, kFacility, {16, 16});
}

}  // namespace oxa
