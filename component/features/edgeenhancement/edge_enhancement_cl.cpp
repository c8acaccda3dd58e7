// EdgeEnhancementCL: the "EdgeEnhancement" kernel over the planes' buffers.
#include "features/edgeenhancement/edge_enhancement_kernels.h"
#include "features/edgeenhancement/edge_enhancement_units.h"
#include "oxa/device.h"
#include "oxa/kernel_lookup.h"
#include "oxa/trace.h"

namespace oxa {

namespace {
const wchar_t kFacility[] = L"EdgeEnhancementCL";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/edgeenhancementfilter/edgeenhancementcl";
}  // namespace

// Resolves the kernel id once at construction; Enhance then uses it to fetch the kernel from the
// device on each call.
EdgeEnhancementCL::EdgeEnhancementCL(OxaDevice* device, OxaExecutionUnitContext context)
    : OxaExecutionUnitImpl_T(device, context), m_KernelIdEdgeEnhancement(OXA_KERNEL_ID(EdgeEnhancement)) {}

// Checks the planes, binds them with their geometry and runs the kernel once over the whole plane.
// Any failing step returns at once, so the kernel runs only with all seven arguments set.
OxaResult EdgeEnhancementCL::Enhance(OxaImage* pInputPlaneY, OxaImage* pOutputPlaneY, oxa_float strength) {
    const OxaResult fits = CheckEnhancePlanes(pInputPlaneY, pOutputPlaneY, kFile, kFacility);
    if (fits != OxaResult::Ok) return fits;
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, m_KernelIdEdgeEnhancement, kFile, __LINE__, kFacility,
                                             L"pKernel = m_pDevice->GetKernel( m_KernelIdEdgeEnhancement)");
    if (!pKernel) return OxaResult::Fail;
    // Bytes and not pixels, because the kernel sees the planes as plain buffers; the spans below
    // are counted in bytes too.
    const oxa_int32 width = pInputPlaneY->GetWidth() * pInputPlaneY->GetPixelSize();
    const oxa_int32 height = pInputPlaneY->GetHeight();
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer(0, pInputPlaneY, OxaInOut::InOut));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer(1, pOutputPlaneY, OxaInOut::InOut));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat(2, strength));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(3, width));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(4, height));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(5, pInputPlaneY->GetPitch()));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(6, pOutputPlaneY->GetPitch()));
    // Every span of a row, the last one possibly partial.
    constexpr qor_size kSpanBytes = 32;  // EE_BYTES of the kernel
    const qor_size local[3] = {8, 8, 1};
    // One work item covers a span of 32 bytes in one row, and both counts are rounded up to fill
    // whole 8 by 8 groups. A row of 1920 bytes gives 60 spans, rounded up to 64, and 1080 rows
    // stay 1080. The surplus items lie past the plane's edge, which the kernel can tell from the
    // width and height arguments.
    const qor_size global[3] = {OxaRoundUp((static_cast<qor_size>(width) + kSpanBytes - 1) / kSpanBytes, 8),
                                OxaRoundUp(static_cast<qor_size>(height), 8), 1};
    const OxaResult err = pKernel->Execute(3, nullptr, global, local);
    if (err != OxaResult::Ok) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"err == OxaResult::Ok");
        return err;
    }
    return OxaResult::Ok;
}

}  // namespace oxa
