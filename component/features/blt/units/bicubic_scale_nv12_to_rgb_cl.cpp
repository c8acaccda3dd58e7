// BltBicubicScaleNV12toRGBCL: the "NV12CSCBicubic" kernel over a position table, or its rotated
// form for rotated maps.
#include "features/blt/blt_kernels.h"
#include "features/blt/blt_rotate.h"
#include "features/blt/units/blt_unit_support.h"
#include "features/blt/units/blt_units_cl.h"

using namespace oxa;

namespace {
const wchar_t kFacility[] = L"BltBicubicScale";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/blt/bltbicubiccl";
}  // namespace

// The map between the normalised rectangles decides the form. Without cross terms a source
// position depends on column or row alone, so a position table and the horizontal weights expanded
// from it feed the kernel; otherwise Rotated runs. m_passes holds both buffers, and its calls must
// stay in order: Positions, Weights, WeightsHeld, then WeightsFilled.
OxaResult BltBicubicScaleNV12toRGBCL::ScaleNV12toRGB(OxaImage* pSrcY, OxaImage* pSrcUV, OxaImage* pDstRGB,
                                                     const BltRect& srcRect, const BltRect& dstRect, oxa_uint32 angle,
                                                     oxa_float gamma, OxaBuffer* pCSCMatrix, oxa_uint32 phases,
                                                     OxaImage* pCoefficients) {
    if (!BltCoefficientsHold(pCoefficients, phases)) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"BltCoefficientsHold( pCoefficients, phases )");
        return OxaResult::InvalidArgument;
    }
    const float W = static_cast<float>(pSrcY->GetWidth()), H = static_cast<float>(pSrcY->GetHeight());
    const float dW = static_cast<float>(pDstRGB->GetWidth()), dH = static_cast<float>(pDstRGB->GetHeight());
    // Each rectangle is divided by its own image's size: a left edge of 480 in an image 1920 wide
    // becomes 0.25.
    const BltRect sN = {srcRect.left / W, srcRect.top / H, srcRect.right / W, srcRect.bottom / H};
    const BltRect dN = {dstRect.left / dW, dstRect.top / dH, dstRect.right / dW, dstRect.bottom / dH};
    const BltAffineMap m = Rotate(angle, sN, dN, 1.0f / dW, 1.0f / dH);
    // BuildConversionPassTable derives its pixels from the same call with the same arguments, so
    // px.width and px.height are also the table's column and row counts.
    const BltPixels px = BltConversionPixels(dstRect, pDstRGB->GetWidth(), pDstRGB->GetHeight());
    // An empty block is a success with nothing written, and the steps below can count on at least
    // one column and row.
    if (px.width == 0 || px.height == 0) return OxaResult::Ok;
    // The table builder multiplies rs01 and rs10 by zero in place of the other axis's position, so
    // a map where either is not zero would lose that part of its position there.
    if (m.rs01 != 0.0f || m.rs10 != 0.0f) return Rotated(pSrcY, pSrcUV, pDstRGB, m, px, gamma, pCSCMatrix, phases, pCoefficients);

    static const oxa_uint64 ScaleNV12RGBId = OXA_KERNEL_ID(NV12CSCBicubic);
    static const oxa_uint64 NoGammaId = OXA_KERNEL_ID(NV12CSCBicubicNoGamma);
    OxaKernel* pKernel = BltGammaKernel(kFacility, kFile, m_pDevice, gamma, ScaleNV12RGBId, L"pKernel = m_pDevice->GetKernel( ScaleNV12RGBId )",
                                        NoGammaId, L"pKernel = m_pDevice->GetKernel( NoGammaId )");
    if (!pKernel) return OxaResult::Fail;

    const int chromaWidth = BltViewTexels(pSrcUV, 2);
    // The key has to name every input of the table build; one left out would let a table built for
    // other values be reused.
    const BltTableKey key = {BltKeyWord(m.m0),        BltKeyWord(m.m1),         BltKeyWord(m.rs00),
                             BltKeyWord(m.rs01),      BltKeyWord(m.rs10),       BltKeyWord(m.rs11),
                             BltKeyWord(dstRect.left), BltKeyWord(dstRect.top), BltKeyWord(dstRect.right),
                             BltKeyWord(dstRect.bottom), pDstRGB->GetWidth(),   pDstRGB->GetHeight(),
                             pSrcY->GetWidth(),       pSrcY->GetHeight(),       chromaWidth,
                             static_cast<oxa_int32>(phases),
                             // The rectangles fix the Lanczos coefficients' contents (see WeightsHeld).
                             BltKeyWord(srcRect.left), BltKeyWord(srcRect.top), BltKeyWord(srcRect.right),
                             BltKeyWord(srcRect.bottom)};
    // Captures by reference, so it is valid only during this call.
    const auto build = [&] {
        return BuildConversionPassTable(m, dstRect, pDstRGB->GetWidth(), pDstRGB->GetHeight(), pSrcY->GetWidth(),
                                        pSrcY->GetHeight(), chromaWidth, phases);
    };
    OxaBuffer* pPositions = nullptr;
    OXA_RETURN_IF_FAILED(m_passes.Positions( m_pDevice, key, build, &pPositions ));
    const BltPassTable& table = m_passes.Table();
    const qor_size weightBytes = 4 * sizeof(float) * static_cast<qor_size>(px.width);
    OxaBuffer* pWeights = nullptr;
    OXA_RETURN_IF_FAILED(m_passes.Weights( m_pDevice, weightBytes, &pWeights ));
    // The weights depend on the columns' phases and on the coefficients. A failed expansion
    // returns before WeightsFilled, so the buffer is not marked as holding weights it never
    // received.
    if (!m_passes.WeightsHeld(pCoefficients)) {
        const OxaResult weights = BltExpandWeights(kFacility, kFile, m_pDevice, pPositions, px.width, pCoefficients, pWeights);
        if (weights != OxaResult::Ok) return weights;
        m_passes.WeightsFilled(pCoefficients);
    }

    oxa_uint32 index = 0;
    // Luma goes in as 32-bit texels, four bytes each, to suit the table's windows, which hold a
    // column's four taps in one word.
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs ( index++, pSrcY, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pSrcY->GetHeight() ));
    // Rows in the allocation, which can exceed the height, as 1088 for 1080; the table's y entries
    // leave this factor out.
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pSrcY->GetSlicePitch() / pSrcY->GetPitch() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer ( index++, pPositions, OxaInOut::In ));
    // Row entries hold a position and no phase, so the coefficients and phases are passed beside
    // the expanded column weights.
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer ( index++, pCoefficients, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, phases ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer ( index++, pWeights, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs ( index++, pSrcUV, OxaChannelOrder::RG, OxaChannelType::UnsignedInt8Norm, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pSrcUV->GetHeight() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pSrcUV->GetSlicePitch() / pSrcUV->GetPitch() ));
    // Ten words a column come first, six for luma and four for chroma, so 1920 columns put the
    // rows at 19200. The chroma y entries start px.height words after the luma ones.
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, table.rowsAt ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, px.height ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs ( index++, pDstRGB, OxaChannelOrder::BGRA, OxaChannelType::UnsignedInt8, OxaInOut::Out ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pDstRGB->GetPitch() ));
    OXA_RETURN_IF_FAILED(SetPixels( pKernel, &index, px ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer ( index++, pCSCMatrix, OxaInOut::In ));
    // Last, so that the indices before it are the same for both kernels; the test has to match the
    // choice BltGammaKernel made.
    if (gamma != 1.0f) OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, gamma ));
    return BltExecuteOverPixels(kFacility, kFile, pKernel, px.width, px.height);
}

// Advances the caller's index by three. The height is not among them: both callers pass it to
// BltExecuteOverPixels instead.
OxaResult BltBicubicScaleNV12toRGBCL::SetPixels(OxaKernel* pKernel, oxa_uint32* index, const BltPixels& px) {
    oxa_uint32& i = *index;
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( i++, px.left ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( i++, px.top ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( i++, px.width ));
    return OxaResult::Ok;
}

// Passes the map itself and no table, since with cross terms a pixel's source position depends on
// its column and row together.
OxaResult BltBicubicScaleNV12toRGBCL::Rotated(OxaImage* pSrcY, OxaImage* pSrcUV, OxaImage* pDstRGB,
                                              const BltAffineMap& m, const BltPixels& px, oxa_float gamma,
                                              OxaBuffer* pCSCMatrix, oxa_uint32 phases, OxaImage* pCoefficients) {
    static const oxa_uint64 RotatedId = OXA_KERNEL_ID(NV12CSCBicubicRotated);
    OxaKernel* pKernel =
        OxaGetKernelOrTrace(m_pDevice, RotatedId, kFile, __LINE__, kFacility, L"pKernel = m_pDevice->GetKernel( RotatedId )");
    if (!pKernel) return OxaResult::Fail;
    oxa_uint32 index = 0;
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs ( index++, pSrcY, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs ( index++, pSrcUV, OxaChannelOrder::RG, OxaChannelType::UnsignedInt8Norm, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pSrcY->GetWidth() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pSrcY->GetHeight() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs ( index++, pDstRGB, OxaChannelOrder::BGRA, OxaChannelType::UnsignedInt8, OxaInOut::Out ));
    const OxaResult geometry = BltSetConversionGeometry(kFacility, kFile, pKernel, &index, pSrcY, pSrcUV, pDstRGB, m);
    if (geometry != OxaResult::Ok) return geometry;
    OXA_RETURN_IF_FAILED(SetPixels( pKernel, &index, px ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer ( index++, pCSCMatrix, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer ( index++, pCoefficients, OxaInOut::In ));
    // Set even when gamma is 1, as this form has one kernel for both cases.
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, gamma ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, phases ));
    return BltExecuteOverPixels(kFacility, kFile, pKernel, px.width, px.height);
}
