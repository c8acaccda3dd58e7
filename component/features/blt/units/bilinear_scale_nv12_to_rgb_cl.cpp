// BltBilinearScaleNV12toRGBCL: the "NV12CSC" kernel, or its table form for maps without rotation.
#include "features/blt/blt_kernels.h"
#include "features/blt/blt_rotate.h"
#include "features/blt/linear_column_tables.h"
#include "features/blt/units/blt_unit_support.h"
#include "features/blt/units/blt_units_cl.h"

using namespace oxa;

namespace {
const wchar_t kFacility[] = L"BltBilinearScale";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/blt/bltbilinearcl";
}  // namespace

OxaResult BltBilinearScaleNV12toRGBCL::ScaleNV12toRGB(OxaImage* pSrcY, OxaImage* pSrcUV, OxaImage* pDstRGB,
                                                      const BltRect& srcRect, const BltRect& dstRect,
                                                      oxa_uint32 angle, oxa_float gamma, OxaBuffer* pCSCMatrix) {
    static const oxa_uint64 ScaleNV12RGBId = OXA_KERNEL_ID(NV12CSC);
    static const oxa_uint64 TableId = OXA_KERNEL_ID(NV12CSCTable);
    OxaKernel* pMap =
        OxaGetKernelOrTrace(m_pDevice, ScaleNV12RGBId, kFile, __LINE__, kFacility, L"pKernel = m_pDevice->GetKernel( ScaleNV12RGBId)");
    if (!pMap) return OxaResult::Fail;
    OxaKernel* pTable = OxaGetKernelOrTrace(m_pDevice, TableId, kFile, __LINE__, kFacility, L"pTable = m_pDevice->GetKernel( TableId )");
    if (!pTable) return OxaResult::Fail;

    const float W = static_cast<float>(pSrcY->GetWidth()), H = static_cast<float>(pSrcY->GetHeight());
    const float dW = static_cast<float>(pDstRGB->GetWidth()), dH = static_cast<float>(pDstRGB->GetHeight());
    const BltRect sN = {(srcRect.left + 0.5f) / W, (srcRect.top + 0.5f) / H, (srcRect.right + 0.5f) / W,
                        (srcRect.bottom + 0.5f) / H};
    const BltRect dN = {dstRect.left / dW, dstRect.top / dH, dstRect.right / dW, dstRect.bottom / dH};
    const BltAffineMap m = Rotate(angle, sN, dN, 1.0f / dW, 1.0f / dH);
    float muv[2];
    AdjustDeltaUVValues(angle, srcRect, dstRect, muv);
    const bool table = m.rs01 == 0.0f && m.rs10 == 0.0f;
    OxaKernel* pKernel = table ? pTable : pMap;

    oxa_uint32 index = 0;
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgImageAs ( index++, pSrcY, OxaChannelOrder::R, OxaChannelType::UnsignedInt8Norm, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgImageAs ( index++, pSrcUV, OxaChannelOrder::RG, OxaChannelType::UnsignedInt8Norm, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgImage ( index++, pDstRGB, OxaInOut::Out ));
    const OxaResult geometry = BltSetConversionGeometry(kFacility, kFile, pKernel, &index, pSrcY, pSrcUV, pDstRGB, m);
    if (geometry != OxaResult::Ok) return geometry;
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgFloat ( index++, muv[0] ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgFloat ( index++, muv[1] ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgFloat ( index++, dstRect.left ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgFloat ( index++, dstRect.top ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgFloat ( index++, dstRect.right ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgFloat ( index++, dstRect.bottom ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgBuffer ( index++, pCSCMatrix, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgFloat ( index++, gamma ));
    if (table) {
        const int count = BltWordColumns(dstRect, 4);
        const int base = static_cast<int>(dstRect.left) & ~3, width = pDstRGB->GetWidth();
        const int lumaWidth = BltViewTexels(pSrcY, 1), chromaWidth = BltViewTexels(pSrcUV, 2);
        const BltTableKey key = {BltKeyWord(m.m0), BltKeyWord(m.rs00), BltKeyWord(muv[0]), base, count, width,
                                 lumaWidth, chromaWidth};
        const auto build = [&] {
            return BuildConversionColumnTable(m, base, count, width, muv[0], lumaWidth, chromaWidth);
        };
        OxaBuffer* pColumns = nullptr;
        OXA_RETURN_IF_FAILED(kFacility, kFile, m_passes.Positions( m_pDevice, key, build, &pColumns ));
        OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgBuffer ( index++, pColumns, OxaInOut::In ));
        OXA_RETURN_IF_FAILED(kFacility, kFile, pKernel->SetArgInt ( index++, count ));
    }

    return BltExecuteOverWords(kFacility, kFile, pKernel, dstRect, 1);
}
