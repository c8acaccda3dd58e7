// BltBicubicScaleYCL: the "NV12Bicubic" kernel (luma of NV12 output).
#include <cmath>

#include "features/blt/blt_kernels.h"
#include "features/blt/units/blt_unit_support.h"
#include "features/blt/units/blt_units_cl.h"

using namespace oxa;

namespace {
const wchar_t kFacility[] = L"BltBicubicScale";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/blt/bltbicubiccl";
}  // namespace

OxaResult BltBicubicScaleYCL::ScaleY(OxaImage* pSrc, OxaImage* pDst, const BltRect& srcRect, const BltRect& dstRect,
                                     oxa_uint32, oxa_uint32 phases, OxaImage* pCoefficients) {
    static const oxa_uint64 ScaleNV12YId = OXA_KERNEL_ID(NV12Bicubic);
    OxaKernel* pKernel =
        OxaGetKernelOrTrace(m_pDevice, ScaleNV12YId, kFile, __LINE__, kFacility, L"pKernel = m_pDevice->GetKernel( ScaleNV12YId )");
    if (!pKernel) return OxaResult::Fail;

    // The kernel writes relative to the rectangle: keep it inside the plane.
    BltRect src = srcRect, dst = dstRect;
    BltClipToPlane(src, dst, static_cast<float>(pDst->GetWidth()), static_cast<float>(pDst->GetHeight()));
    if (dst.GetWidth() < 1.0f || dst.GetHeight() < 1.0f) return OxaResult::Ok;

    oxa_uint32 index = 0;
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgImageAs ( index++, pSrc, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgInt ( index++, pSrc->GetWidth() ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgFloat ( index++, src.left ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgFloat ( index++, src.top ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgFloat ( index++, src.right ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgFloat ( index++, src.bottom ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgFloat ( index++, dst.left ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgFloat ( index++, dst.top ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgFloat ( index++, dst.right ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgFloat ( index++, dst.bottom ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgImageAsBuffer ( index++, pDst, OxaInOut::Out ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgInt ( index++, pDst->GetPitch() ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgImageAsBuffer ( index++, pCoefficients, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgInt ( index++, phases ));

    qor_size local[3] = {16, 16, 1};
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->GetCompileWorkgroupSize( local ));
    const auto dW = static_cast<qor_size>(std::trunc(dst.GetWidth() + 4));
    const auto dH = static_cast<qor_size>(std::trunc(dst.GetHeight()));
    const qor_size global[3] = {OxaRoundUp(dW, 4 * local[0]) / 4, OxaRoundUp(dH, local[1]), 1};
    const oxa_uint32 ParamDim = 3;
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->Execute( ParamDim, 0, global, local ));
    return OxaResult::Ok;
}
