// BltBicubicScaleYCL: the "NV12Bicubic" kernel (luma of NV12 output).
#include "features/blt/blt_kernels.h"
#include "features/blt/units/blt_unit_support.h"
#include "features/blt/units/blt_units_cl.h"

using namespace oxa;

namespace {
const wchar_t kFacility[] = L"BltBicubicScale";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/blt/bltbicubiccl";
// Destination pixels per work item: at most 64, the pixel pairs the kernel's run loop holds.
constexpr int kSpan = 64;
}  // namespace

OxaResult BltBicubicScaleYCL::ScaleY(OxaImage* pSrc, OxaImage* pDst, const BltRect& srcRect, const BltRect& dstRect,
                                     oxa_uint32, oxa_uint32 phases, OxaImage* pCoefficients) {
    static const oxa_uint64 ScaleNV12YId = OXA_KERNEL_ID(NV12Bicubic);
    OxaKernel* pKernel =
        OxaGetKernelOrTrace(m_pDevice, ScaleNV12YId, kFile, __LINE__, kFacility, L"pKernel = m_pDevice->GetKernel( ScaleNV12YId )");
    if (!pKernel) return OxaResult::Fail;
    if (!BltCoefficientsHold(pCoefficients, phases)) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"BltCoefficientsHold( pCoefficients, phases )");
        return OxaResult::InvalidArgument;
    }

    // The kernel writes relative to the rectangle: keep it inside the plane.
    BltRect src = srcRect, dst = dstRect;
    BltClipToPlane(src, dst, static_cast<float>(pDst->GetWidth()), static_cast<float>(pDst->GetHeight()));
    if (dst.GetWidth() < 1.0f || dst.GetHeight() < 1.0f) return OxaResult::Ok;

    const BltTableKey key = {BltKeyWord(src.left),  BltKeyWord(src.top),   BltKeyWord(src.right),
                             BltKeyWord(src.bottom), BltKeyWord(dst.left),  BltKeyWord(dst.top),
                             BltKeyWord(dst.right),  BltKeyWord(dst.bottom), pSrc->GetWidth(),
                             static_cast<oxa_int32>(phases),
                             // The rectangles fix the Lanczos coefficients' contents (see WeightsHeld).
                             BltKeyWord(srcRect.left), BltKeyWord(srcRect.top), BltKeyWord(srcRect.right),
                             BltKeyWord(srcRect.bottom), BltKeyWord(dstRect.left), BltKeyWord(dstRect.top),
                             BltKeyWord(dstRect.right), BltKeyWord(dstRect.bottom)};
    const auto build = [&] { return BuildLumaPassTable(src, dst, pSrc->GetWidth(), phases); };
    OxaBuffer* pPositions = nullptr;
    OXA_RETURN_IF_FAILED(m_passes.Positions( m_pDevice, key, build, &pPositions ));
    const BltPassTable& table = m_passes.Table();
    const BltPixels& px = table.pixels;
    const qor_size weightBytes = 4 * sizeof(float) * static_cast<qor_size>(px.width);
    OxaBuffer* pWeights = nullptr;
    OXA_RETURN_IF_FAILED(m_passes.Weights( m_pDevice, weightBytes, &pWeights ));
    if (!m_passes.WeightsHeld(pCoefficients)) {
        const OxaResult weights = BltExpandWeights(kFacility, kFile, m_pDevice, pPositions, px.width, pCoefficients, pWeights);
        if (weights != OxaResult::Ok) return weights;
        m_passes.WeightsFilled(pCoefficients);
    }

    oxa_uint32 index = 0;
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs ( index++, pSrc, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer ( index++, pPositions, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, table.rowsAt ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, px.height ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer ( index++, pCoefficients, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, phases ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer ( index++, pWeights, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer ( index++, pDst, OxaInOut::Out ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pDst->GetPitch() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, px.left ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, px.top ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, px.width ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, kSpan ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, table.runFirst ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, table.run ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, table.lumaLeft ));
    return BltExecuteOverSpans(kFacility, kFile, pKernel, px.width, px.height, kSpan);
}
