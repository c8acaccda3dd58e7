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
constexpr int kRunSpan = 128;  // BLT_RUN_SPAN of the kernel
}  // namespace

// Chooses between three ways to convert: the map kernel for rotated or inexact rectangles, the
// table kernel, and a split in which a faster kernel takes the long middle part and the table
// kernel the columns on both sides.
OxaResult BltBilinearScaleNV12toRGBCL::ScaleNV12toRGB(OxaImage* pSrcY, OxaImage* pSrcUV, OxaImage* pDstRGB,
                                                      const BltRect& srcRect, const BltRect& dstRect,
                                                      oxa_uint32 angle, oxa_float gamma, OxaBuffer* pCSCMatrix) {
    const float W = static_cast<float>(pSrcY->GetWidth()), H = static_cast<float>(pSrcY->GetHeight());
    const float dW = static_cast<float>(pDstRGB->GetWidth()), dH = static_cast<float>(pDstRGB->GetHeight());
    // Both planes share coordinates normalised by the luma size. The half moves a whole position
    // onto its texel's centre, so column 0 of 1920 becomes 0.5 / 1920.
    const BltRect sN = {(srcRect.left + 0.5f) / W, (srcRect.top + 0.5f) / H, (srcRect.right + 0.5f) / W,
                        (srcRect.bottom + 0.5f) / H};
    const BltRect dN = {dstRect.left / dW, dstRect.top / dH, dstRect.right / dW, dstRect.bottom / dH};
    const BltAffineMap m = Rotate(angle, sN, dN, 1.0f / dW, 1.0f / dH);
    float muv[2];
    // muv holds the chroma's shift against the luma. For the table forms it is split up: muv[0]
    // goes into the column tables and muv[1] to the kernels for the rows.
    AdjustDeltaUVValues(angle, srcRect, dstRect, muv);
    if (m.rs01 == 0.0f && m.rs10 == 0.0f && BltTablePixelsExact(dstRect)) {
        const BltPixels px = BltConversionPixels(dstRect, pDstRGB->GetWidth(), pDstRGB->GetHeight());
        if (px.width == 0 || px.height == 0) return OxaResult::Ok;
        OxaBuffer* pColumns = nullptr;
        // Built for the full width even if the split is taken later, since the run kernel indexes
        // this table.
        OXA_RETURN_IF_FAILED(Columns( m_passes, pSrcY, pSrcUV, m, muv[0], px, pDstRGB->GetWidth(), &pColumns ));
        if (pColumns) {
            const BltPassTable& t = m_passes.Table();
            // The split has to pay for up to three launches: the run must cover at least half the
            // columns and fill one span. A run of 1900 in 1920 columns qualifies; 120 in 200
            // passes the first test but is below 128. Gamma must be 1 because Run has no argument
            // for it.
            if (gamma != 1.0f || 2 * t.run < px.width || t.run < kRunSpan)
                return Table(pSrcY, pSrcUV, pDstRGB, m, muv[1], px, gamma, pCSCMatrix, pColumns);
            // Most columns' texels follow on: those load them whole, the columns before and after
            // them go through the table form with tables of their own.
            const BltPixels head = {px.left, px.top, t.runFirst, px.height};
            const BltPixels tail = {px.left + t.runFirst + t.run, px.top, px.width - t.runFirst - t.run, px.height};
            OxaBuffer* pHead = nullptr;
            OxaBuffer* pTail = nullptr;
            // Head and tail have passes of their own because Run later reads m_passes.Table().
            // Building them in m_passes would replace the full table it depends on.
            if (head.width > 0) OXA_RETURN_IF_FAILED(Columns( m_headPasses, pSrcY, pSrcUV, m, muv[0], head, pDstRGB->GetWidth(), &pHead ));
            if (tail.width > 0) OXA_RETURN_IF_FAILED(Columns( m_tailPasses, pSrcY, pSrcUV, m, muv[0], tail, pDstRGB->GetWidth(), &pTail ));
            // Both side tables are settled before anything is launched, so if one cannot be built
            // the whole rectangle can still go through the table kernel without any column being
            // drawn twice.
            if ((head.width > 0 && !pHead) || (tail.width > 0 && !pTail))
                return Table(pSrcY, pSrcUV, pDstRGB, m, muv[1], px, gamma, pCSCMatrix, pColumns);
            if (head.width > 0) OXA_RETURN_IF_FAILED(Table( pSrcY, pSrcUV, pDstRGB, m, muv[1], head, gamma, pCSCMatrix, pHead ));
            // Gets the full rectangle and the full table, not the middle part: the run's first
            // column and length tell the kernel where to work.
            OXA_RETURN_IF_FAILED(Run( pSrcY, pSrcUV, pDstRGB, m, muv[1], px, pCSCMatrix, pColumns ));
            if (tail.width > 0) return Table(pSrcY, pSrcUV, pDstRGB, m, muv[1], tail, gamma, pCSCMatrix, pTail);
            return OxaResult::Ok;
        }
    }
    // Also reached without rotation when Columns found no table. The rectangle is passed on as it
    // came, with its fractions.
    return Map(pSrcY, pSrcUV, pDstRGB, dstRect, m, muv, gamma, pCSCMatrix);
}

// Ok with a null *out means that these columns have no table, which callers must treat as a reason
// to use another form and not as a failure.
OxaResult BltBilinearScaleNV12toRGBCL::Columns(BltPassBuffers& passes, OxaImage* pSrcY, OxaImage* pSrcUV,
                                               const BltAffineMap& m, float muvx, const BltPixels& px, int width,
                                               OxaBuffer** out) {
    const int lumaWidth = BltViewTexels(pSrcY, 1), chromaWidth = BltViewTexels(pSrcUV, 2);
    // Horizontal inputs alone: the table holds nothing about rows, so a rectangle that merely
    // moves or stretches vertically keeps the same key. Anything that makes build depend on rows
    // must be added here.
    const BltTableKey key = {BltKeyWord(m.m0), BltKeyWord(m.rs00), BltKeyWord(muvx), px.left, px.width, width,
                             lumaWidth, chromaWidth};
    const auto build = [&] {
        BltPassTable t = BuildConversionColumnTable(m, px.left, px.width, width, muvx, lumaWidth, chromaWidth);
        // Done for head and tail tables too, where the result is not used; just the run of the
        // full table steers the split.
        BltConversionRun(px.width, lumaWidth, chromaWidth, &t);
        return t;
    };
    OxaBuffer* pColumns = nullptr;
    // The buffer by itself does not tell whether a table exists. The word list does, and it is
    // read right after Positions, while it still belongs to this key.
    OXA_RETURN_IF_FAILED(passes.Positions( m_pDevice, key, build, &pColumns ));
    *out = passes.Table().words.empty() ? nullptr : pColumns;
    return OxaResult::Ok;
}

// Sets the arguments that the table kernel and the run kernel have in common. The index is shared
// through a pointer so that the caller can append its own arguments directly behind them.
OxaResult BltBilinearScaleNV12toRGBCL::SetTableArgs(OxaKernel* pKernel, OxaImage* pSrcY, OxaImage* pSrcUV,
                                                    OxaImage* pDstRGB, const BltAffineMap& m, float muvy,
                                                    const BltPixels& px, OxaBuffer* pCSCMatrix, OxaBuffer* pColumns,
                                                    oxa_uint32* index) {
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs ( (*index)++, pSrcY, OxaChannelOrder::R, OxaChannelType::UnsignedInt8Norm, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs ( (*index)++, pSrcUV, OxaChannelOrder::RG, OxaChannelType::UnsignedInt8Norm, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImage ( (*index)++, pDstRGB, OxaInOut::Out ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( (*index)++, pDstRGB->GetHeight() ));
    // Advances the index itself, so the source row arguments land between the destination's height
    // and its pitch.
    const OxaResult rows = BltSetSourceRows(kFacility, kFile, pKernel, index, pSrcY, pSrcUV);
    if (rows != OxaResult::Ok) return rows;
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( (*index)++, pDstRGB->GetPitch() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( (*index)++, m.m1 ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( (*index)++, m.rs11 ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( (*index)++, muvy ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer ( (*index)++, pCSCMatrix, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer ( (*index)++, pColumns, OxaInOut::In ));
    // For the run kernel this is the corner of the full rectangle, not of the run.
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( (*index)++, px.left ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( (*index)++, px.top ));
    return OxaResult::Ok;
}

OxaResult BltBilinearScaleNV12toRGBCL::Table(OxaImage* pSrcY, OxaImage* pSrcUV, OxaImage* pDstRGB,
                                             const BltAffineMap& m, float muvy, const BltPixels& px, oxa_float gamma,
                                             OxaBuffer* pCSCMatrix, OxaBuffer* pColumns) {
    static const oxa_uint64 TableId = OXA_KERNEL_ID(NV12CSCTable);
    static const oxa_uint64 NoGammaId = OXA_KERNEL_ID(NV12CSCTableNoGamma);
    // Two kernels differ in whether they apply gamma. The test on gamma further down must agree
    // with the choice made here, or the argument count would not fit the kernel.
    OxaKernel* pKernel = BltGammaKernel(kFacility, kFile, m_pDevice, gamma, TableId, L"pKernel = m_pDevice->GetKernel( TableId )",
                                        NoGammaId, L"pKernel = m_pDevice->GetKernel( NoGammaId )");
    if (!pKernel) return OxaResult::Fail;
    oxa_uint32 index = 0;
    const OxaResult args = SetTableArgs(pKernel, pSrcY, pSrcUV, pDstRGB, m, muvy, px, pCSCMatrix, pColumns, &index);
    if (args != OxaResult::Ok) return args;
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, px.width ));
    // At gamma 1 the argument list ends with the width.
    if (gamma != 1.0f) OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, gamma ));
    return BltExecuteOverPixels(kFacility, kFile, pKernel, px.width, px.height);
}

// pColumns must be the buffer last built in m_passes, because the run's position and texel offsets
// are read from that object's table and not passed in.
OxaResult BltBilinearScaleNV12toRGBCL::Run(OxaImage* pSrcY, OxaImage* pSrcUV, OxaImage* pDstRGB,
                                           const BltAffineMap& m, float muvy, const BltPixels& px,
                                           OxaBuffer* pCSCMatrix, OxaBuffer* pColumns) {
    static const oxa_uint64 RunId = OXA_KERNEL_ID(NV12CSCTableLumaRun);
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, RunId, kFile, __LINE__, kFacility, L"pKernel = m_pDevice->GetKernel( RunId )");
    if (!pKernel) return OxaResult::Fail;
    oxa_uint32 index = 0;
    const OxaResult args = SetTableArgs(pKernel, pSrcY, pSrcUV, pDstRGB, m, muvy, px, pCSCMatrix, pColumns, &index);
    if (args != OxaResult::Ok) return args;
    const BltPassTable& t = m_passes.Table();
    // runFirst counts from px.left, in line with how the caller places the tail.
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, t.runFirst ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, t.run ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, px.width ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, t.lumaLeft ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, t.chromaLeft ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, BltViewTexels(pSrcY, 1) ));
    // Doubled because a chroma texel is a pair of bytes: 960 texels make 1920 single samples.
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, 2 * BltViewTexels(pSrcUV, 2) ));
    // The launch covers the run alone, not px.width: a run of 1900 columns is 14 full spans of 128
    // and one of 108.
    return BltExecuteOverSpans(kFacility, kFile, pKernel, t.run, px.height, kRunSpan);
}

// The general form: no column table, so both chroma shifts, the map and the rectangle's edges go
// to the kernel. It takes gamma in every case, 1 included, and needs no second kernel for it.
OxaResult BltBilinearScaleNV12toRGBCL::Map(OxaImage* pSrcY, OxaImage* pSrcUV, OxaImage* pDstRGB,
                                           const BltRect& dstRect, const BltAffineMap& m, const float muv[2],
                                           oxa_float gamma, OxaBuffer* pCSCMatrix) {
    static const oxa_uint64 ScaleNV12RGBId = OXA_KERNEL_ID(NV12CSC);
    OxaKernel* pKernel =
        OxaGetKernelOrTrace(m_pDevice, ScaleNV12RGBId, kFile, __LINE__, kFacility, L"pKernel = m_pDevice->GetKernel( ScaleNV12RGBId)");
    if (!pKernel) return OxaResult::Fail;
    oxa_uint32 index = 0;
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs ( index++, pSrcY, OxaChannelOrder::R, OxaChannelType::UnsignedInt8Norm, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs ( index++, pSrcUV, OxaChannelOrder::RG, OxaChannelType::UnsignedInt8Norm, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImage ( index++, pDstRGB, OxaInOut::Out ));
    // Adds the size and map arguments and moves the index on, so the chroma shifts must follow it.
    const OxaResult geometry = BltSetConversionGeometry(kFacility, kFile, pKernel, &index, pSrcY, pSrcUV, pDstRGB, m);
    if (geometry != OxaResult::Ok) return geometry;
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, muv[0] ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, muv[1] ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, dstRect.left ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, dstRect.top ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, dstRect.right ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, dstRect.bottom ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer ( index++, pCSCMatrix, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, gamma ));
    // One sample per word, as an output pixel fills a word that would hold two chroma pairs or
    // four luma samples in the plane copies.
    return BltExecuteOverWords(kFacility, kFile, pKernel, dstRect, 1);
}
