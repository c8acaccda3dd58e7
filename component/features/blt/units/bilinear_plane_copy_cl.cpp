// BltBilinearScaleYCL and BltBilinearScaleUVCL: the "CopyBlt" kernel on a
// luma plane or on an interleaved chroma plane; unchanged copies as the
// device's plane copies.

#include "features/blt/blt_kernels.h"
#include "features/blt/blt_rotate.h"
#include "features/blt/linear_column_tables.h"
#include "features/blt/units/blt_unit_support.h"
#include "features/blt/units/blt_units_cl.h"
#include "features/blt/units/plane_copy_table.h"
#include "oxa/device.h"

using namespace oxa;

namespace {

const wchar_t kFacility[] = L"BltBilinearScale";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/blt/bltbilinearcl";

// Float division keeps halves: a luma edge at 101 becomes 50.5 on the chroma plane, and
// BltTablePixelsExact then decides whether the table form can take such a rectangle.
BltRect Halved(const BltRect& r) { return {r.left / 2, r.top / 2, r.right / 2, r.bottom / 2}; }

// The kernels of one plane: its form of CopyBlt for rotated maps (and rectangles the table form
// does not take), its table form and, for chroma, the table form with a run of quads.
struct PlaneKernels {
    // Needed for every plane, as it is the fallback whenever no table can be used.
    OxaKernel* map;
    OxaKernel* table;
    // Null for luma. CopyPlane also derives from it whether a run of quads is looked for at all.
    OxaKernel* run;
};

// The table form over the samples px of dst's plane, with its column table: with the table's run
// of quads (chroma) pKernel is the run's kernel.
OxaResult CopyTable(OxaKernel* pKernel, OxaImage* pSrc, OxaImage* pDst, const BltAffineMap& m, const BltPixels& px,
                    int samples, const BltPassTable& table, bool run, OxaBuffer* pColumns) {
    // The first ten arguments are common to the table kernel and the run kernel, so a change to
    // them must be made in both. The horizontal part of the map is left out because pColumns
    // already holds it.
    oxa_uint32 index = 0;
    // samples is 4 for luma and 2 for chroma: four single bytes or two byte pairs fill the same
    // four bytes. It therefore also tells which channel order the source is viewed with.
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs ( index++, pSrc, samples == 4 ? OxaChannelOrder::R : OxaChannelOrder::RG, OxaChannelType::UnsignedInt8Norm ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer ( index++, pDst ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pDst->GetHeight() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pDst->GetPitch() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, m.m1 ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, m.rs11 ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer ( index++, pColumns, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, px.left ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, px.top ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, px.width ));
    // Without a run the argument list ends at the width and the launch goes over pixels. With one,
    // four more arguments follow and the launch goes over spans, whose length must equal the one
    // passed to the kernel.
    if (!run) return BltExecuteOverPixels(kFacility, kFile, pKernel, px.width, px.height);
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, kBltChromaRunSpan ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, table.runFirst ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, table.run ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, table.chromaLeft ));
    return BltExecuteOverSpans(kFacility, kFile, pKernel, px.width, px.height, kBltChromaRunSpan);
}

}  // namespace

// Ok has three outcomes for the caller to tell apart: table false means the map kernel is needed,
// table true with an empty px means nothing to draw, and otherwise columns holds the buffer and
// passes.Table() its description. The map and the destination rectangle, halved for chroma, are
// filled in each case.
OxaResult BltPlaneCopyTable(OxaDevice* device, BltPassBuffers& passes, OxaImage* pSrc, OxaImage* pDst,
                            const BltRect& srcRect, const BltRect& dstRect, oxa_uint32 angle, bool chroma, bool quads,
                            BltPlaneCopy* out) {
    const BltRect src = chroma ? Halved(srcRect) : srcRect;
    const BltRect dst = chroma ? Halved(dstRect) : dstRect;
    const float W = static_cast<float>(pSrc->GetWidth()), H = static_cast<float>(pSrc->GetHeight());
    const float dW = static_cast<float>(pDst->GetWidth()), dH = static_cast<float>(pDst->GetHeight());
    // The added half puts a whole source position on the centre of its texel: position 10 in a
    // plane 1920 wide becomes 10.5 / 1920. The destination edges below get no such shift.
    const BltRect sN = {(src.left + 0.5f) / W, (src.top + 0.5f) / H, (src.right + 0.5f) / W, (src.bottom + 0.5f) / H};
    const BltRect dN = {dst.left / dW, dst.top / dH, dst.right / dW, dst.bottom / dH};
    const BltAffineMap m = Rotate(angle, sN, dN, 1.0f / dW, 1.0f / dH);
    *out = BltPlaneCopy();
    out->m = m;
    out->dst = dst;
    // A table per column works when the source column does not depend on the destination row, and
    // the other way round, so both cross terms must be exactly zero. Any rotation that leaves one
    // of them nonzero goes to the map kernel.
    out->table = m.rs01 == 0.0f && m.rs10 == 0.0f && BltTablePixelsExact(dst);
    if (!out->table) return OxaResult::Ok;
    const BltPixels px = BltConversionPixels(dst, pDst->GetWidth(), pDst->GetHeight());
    out->px = px;
    // Returns with table still true, so that the caller ends here instead of falling back to the
    // map kernel for an empty rectangle.
    if (px.width == 0 || px.height == 0) return OxaResult::Ok;
    const int samples = chroma ? 2 : 4;
    // Rounds the left edge down to a multiple of four: 10 becomes 8 and 7 becomes 4.
    const int base = static_cast<int>(dst.left) & ~3;
    const int srcWidth = BltViewTexels(pSrc, chroma ? 2 : 1), width = pDst->GetWidth();
    // Only planes without rows beyond their height take the plain copy: their views are as high
    // as the rows BltPlainCopyOrigin follows.
    const bool wholeRows = pSrc->GetSlicePitch() == pSrc->GetPitch() * pSrc->GetHeight();
    // Unlike a pure column table, this one also records whether the rows allow a plain copy, so
    // the vertical map terms, the rows and both heights belong in the key. wholeRows and quads are
    // there because build branches on them: the same geometry without quads has no run.
    const BltTableKey key = {BltKeyWord(m.m0), BltKeyWord(m.rs00), base, px.left, px.width, samples, width,
                             srcWidth, BltKeyWord(m.m1), BltKeyWord(m.rs11), px.top, px.height,
                             pDst->GetHeight(), pSrc->GetHeight(), wholeRows, quads};
    // The order matters: the plain copy test reads the finished columns, and the run is looked for
    // after it.
    const auto build = [&] {
        BltPassTable t = BuildCopyColumnTable(m, base, px.left, px.width, samples, width, srcWidth);
        // The short circuit keeps BltPlainCopyOrigin away from an empty table and from padded
        // planes. plainLeft and plainTop therefore mean something just when plainCopy is true.
        t.plainCopy = wholeRows && !t.words.empty() &&
                      BltPlainCopyOrigin(t, px.width, chroma ? 16 : 8, m, px.top, px.height, pDst->GetHeight(),
                                         pSrc->GetHeight(), &t.plainLeft, &t.plainTop);
        // A table that qualifies as a plain copy gets no search for a run, since copying the
        // region needs no kernel.
        if (chroma && quads && !t.plainCopy && !t.words.empty()) BltChromaQuadRun(px.width, &t);
        return t;
    };
    // After this, passes.Table() describes this call until the next Positions on the same passes,
    // so callers must read it before reusing them.
    OXA_RETURN_IF_FAILED(passes.Positions( device, key, build, &out->columns ));
    return OxaResult::Ok;
}

namespace {

// chroma: rectangles in luma pixels are halved onto the chroma plane. Where every sample sits on a
// texel the source rectangle's texels are copied unchanged.
OxaResult CopyPlane(OxaDevice* device, BltPassBuffers& passes, const PlaneKernels& kernels, OxaImage* pSrc,
                    OxaImage* pDst, const BltRect& srcRect, const BltRect& dstRect, oxa_uint32 angle, bool chroma) {
    // Tries the cheapest form first: a region copy, then the run of quads, then the plain table,
    // and last the map kernel.
    BltPlaneCopy copy;
    OXA_RETURN_IF_FAILED(BltPlaneCopyTable( device, passes, pSrc, pDst, srcRect, dstRect, angle, chroma, kernels.run != nullptr, &copy ));
    const BltAffineMap& m = copy.m;
    const BltRect& dst = copy.dst;
    const BltPixels& px = copy.px;
    const int samples = chroma ? 2 : 4;
    if (copy.table) {
        if (px.width == 0 || px.height == 0) return OxaResult::Ok;
        const BltPassTable& table = passes.Table();
        // An image's region copy takes no destination larger than its source.
        const bool fits = pDst->GetWidth() <= pSrc->GetWidth() && pDst->GetHeight() <= pSrc->GetHeight();
        // When the copy would be unchanged but the destination is larger than the source, control
        // goes on to the table kernel, which gives the same texels by sampling.
        if (table.plainCopy && fits)
            return pSrc->CopyRegion(table.plainLeft, table.plainTop, px.width, px.height, pDst, px.left, px.top);
        const bool run = kernels.run && table.run > 0;
        // An empty word list means that no table could be built for these columns. Control then
        // drops to the map kernel although the map has no rotation.
        if (!table.words.empty())
            return CopyTable(run ? kernels.run : kernels.table, pSrc, pDst, m, px, samples, table, run, copy.columns);
    }

    // This form gets the whole map and the rectangle's edges, because it works out each source
    // position itself.
    OxaKernel* pKernel = kernels.map;
    oxa_uint32 index = 0;
    if (chroma) {
        OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs ( index++, pSrc, OxaChannelOrder::RG, OxaChannelType::UnsignedInt8Norm ));
    } else {
        OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs ( index++, pSrc, OxaChannelOrder::R, OxaChannelType::UnsignedInt8Norm ));
    }
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer ( index++, pDst ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pDst->GetWidth() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pDst->GetHeight() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pDst->GetPitch() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, m.m0 ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, m.m1 ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, m.rs00 ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, m.rs01 ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, m.rs10 ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, m.rs11 ));
    // These are the edges from BltPlaneCopyTable, already halved for chroma. Passing dstRect here
    // would cover the wrong area of a chroma plane.
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, dst.left ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, dst.top ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, dst.right ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, dst.bottom ));
    return BltExecuteOverWords(kFacility, kFile, pKernel, dst, samples);
}

}  // namespace

// Both kernels are fetched before it is known which one will run, so a missing table kernel fails
// even a rotated copy. The null run kernel keeps the search for quads off.
OxaResult BltBilinearScaleYCL::ScaleY(OxaImage* pSrc, OxaImage* pDst, const BltRect& srcRect, const BltRect& dstRect,
                                      oxa_uint32 angle) {
    static const oxa_uint64 ScaleNV12YId = OXA_KERNEL_ID(CopyBlt);
    static const oxa_uint64 TableId = OXA_KERNEL_ID(CopyBltTable);
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, ScaleNV12YId, kFile, __LINE__, kFacility, L"pKernel = m_pDevice->GetKernel( ScaleNV12YId)");
    if (!pKernel) return OxaResult::Fail;
    OxaKernel* pTable = OxaGetKernelOrTrace(m_pDevice, TableId, kFile, __LINE__, kFacility, L"pTable = m_pDevice->GetKernel( TableId )");
    if (!pTable) return OxaResult::Fail;
    return CopyPlane(m_pDevice, m_passes, {pKernel, pTable, nullptr}, pSrc, pDst, srcRect, dstRect, angle, false);
}

// Takes its rectangles in luma pixels, as ScaleY does: the final true makes CopyPlane halve them.
// A caller that halves them beforehand would end up with a quarter of the size.
OxaResult BltBilinearScaleUVCL::ScaleUV(OxaImage* pSrc, OxaImage* pDst, const BltRect& srcRect,
                                        const BltRect& dstRect, oxa_uint32 angle) {
    static const oxa_uint64 ScaleNV12UVId = OXA_KERNEL_ID(CopyBltEx);
    static const oxa_uint64 TableId = OXA_KERNEL_ID(CopyBltExTable);
    static const oxa_uint64 RunId = OXA_KERNEL_ID(CopyBltExTableRun);
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, ScaleNV12UVId, kFile, __LINE__, kFacility, L"pKernel = m_pDevice->GetKernel( ScaleNV12UVId)");
    if (!pKernel) return OxaResult::Fail;
    OxaKernel* pTable = OxaGetKernelOrTrace(m_pDevice, TableId, kFile, __LINE__, kFacility, L"pTable = m_pDevice->GetKernel( TableId )");
    if (!pTable) return OxaResult::Fail;
    OxaKernel* pRun = OxaGetKernelOrTrace(m_pDevice, RunId, kFile, __LINE__, kFacility, L"pRun = m_pDevice->GetKernel( RunId )");
    if (!pRun) return OxaResult::Fail;
    return CopyPlane(m_pDevice, m_passes, {pKernel, pTable, pRun}, pSrc, pDst, srcRect, dstRect, angle, true);
}
