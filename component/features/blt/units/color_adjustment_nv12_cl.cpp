// BltColorAdjustmentNV12CL: the "NV12AdjustColorsFast" kernel with the
// composed matrix, or "NV12AdjustColors" with a gamma stage.
#include <cmath>

#include "features/blt/blt_kernels.h"
#include "features/blt/units/blt_unit_support.h"
#include "features/blt/units/blt_units_cl.h"

using namespace oxa;

namespace {
const wchar_t kFacility[] = L"bltcoloradjustmentnv12cl";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/blt/bltcoloradjustmentnv12cl";
}  // namespace

// Looks up the kernel first, so a missing one fails even when the rectangle turns out empty. The
// launch is then sized from the rectangle clipped to pDst.
OxaResult BltColorAdjustmentNV12CL::Adjust(OxaFrame* pSrc, OxaFrame* pDst, const BltRect& rect, oxa_float gammaK,
                                           OxaBuffer* pCSCMatrix, OxaBuffer* pCSCInvMatrix) {
    static const oxa_uint64 ColorAdjustNV12Fast = OXA_KERNEL_ID(NV12AdjustColorsFast);
    static const oxa_uint64 ColorAdjustNV12 = OXA_KERNEL_ID(NV12AdjustColors);
    // With a gamma of exactly 1 the composed matrix is expected in pCSCInvMatrix, and pCSCMatrix
    // is left unused.
    const bool fast = gammaK == 1.0f;
    OxaKernel* pKernel =
        fast ? OxaGetKernelOrTrace(m_pDevice, ColorAdjustNV12Fast, kFile, __LINE__, kFacility,
                           L"pKernel = m_pDevice->GetKernel( ColorAdjustNV12Fast )")
             : OxaGetKernelOrTrace(m_pDevice, ColorAdjustNV12, kFile, __LINE__, kFacility, L"pKernel = m_pDevice->GetKernel( ColorAdjustNV12 )");
    if (!pKernel) return OxaResult::Fail;

    // Only pDst's size bounds the rectangle, so pSrc is taken to be at least as large.
    const BltRect r = BltIntersectPlane(rect, static_cast<float>(pDst->GetWidth()), static_cast<float>(pDst->GetHeight()));
    // Nothing left after clipping counts as success; without this return BltItemsCovering would
    // still launch one group.
    if (r.GetWidth() <= 0 || r.GetHeight() <= 0) return OxaResult::Ok;
    OxaImage* pDstY = pDst->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* pDstUV = pDst->GetPlane(OxaPlaneId::PlaneUV);
    OxaImage* pSrcY = pSrc->GetPlane(OxaPlaneId::PlaneY);
    OxaImage* pSrcUV = pSrc->GetPlane(OxaPlaneId::PlaneUV);
    if (!pDstY || !pDstUV || !pSrcY || !pSrcUV) return OxaResult::InvalidPointer;

    // The running index keeps both forms in step with their kernels' parameter order. Ten
    // arguments are common; then the fast form adds one and the gamma form three, so r.left is
    // argument 11 or 13.
    oxa_uint32 index = 0;
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer ( index++, pDstY, OxaInOut::Out ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pDstY->GetPitch() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer ( index++, pDstUV, OxaInOut::Out ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pDstUV->GetPitch() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer ( index++, pSrcY, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pSrcY->GetPitch() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer ( index++, pSrcUV, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pSrcUV->GetPitch() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pDst->GetWidth() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pDst->GetHeight() ));
    if (fast) {
        OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer ( index++, pCSCInvMatrix, OxaInOut::In ));
    } else {
        OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer ( index++, pCSCMatrix, OxaInOut::In ));
        OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer ( index++, pCSCInvMatrix, OxaInOut::In ));
        OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, gammaK ));
    }
    // The kernel gets the unrounded edges, while the launch below covers a larger, aligned area.
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, r.left ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, r.top ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, r.right ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, r.bottom ));

    qor_size local[3] = {16, 16, 1};
    OXA_RETURN_IF_FAILED(pKernel->GetCompileWorkgroupSize( local ));
    // Clipping left both edges at 0 or more, so the casts round down. Left 13 starts at column 8
    // and top 5 at row 4; the even row matches NV12, where one chroma row serves two luma rows.
    const float firstColumn = static_cast<float>(static_cast<int>(r.left) & ~7);
    const float firstRow = static_cast<float>(static_cast<int>(r.top) & ~1);
    // Each item spans 4 columns and 2 rows. From column 8 to a right edge of 50 that is 10.5, so
    // 11 items, padded to 16 when local[0] is 16.
    const qor_size global[3] = {BltItemsCovering(firstColumn, r.right, 4, local[0]),
                                BltItemsCovering(firstRow, r.bottom, 2, local[1]), 1};
    const oxa_uint32 ParamDim = 3;
    OXA_RETURN_IF_FAILED(pKernel->Execute( ParamDim, 0, global, local ));
    return OxaResult::Ok;
}
