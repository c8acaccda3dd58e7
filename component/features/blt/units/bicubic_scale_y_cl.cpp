// BltBicubicScaleYCL: the "NV12Bicubic" kernel (luma of NV12 output).
#include "features/blt/blt_kernels.h"
#include "features/blt/units/blt_unit_support.h"
#include "features/blt/units/blt_units_cl.h"
#include "features/blt/units/plane_copy_table.h"

using namespace oxa;

namespace {
const wchar_t kFacility[] = L"BltBicubicScale";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/blt/bltbicubiccl";
// Destination pixels per work item: at most 256, twice the pixel pairs the kernel's run loop holds.
constexpr int kSpan = 256;
// Chroma columns per work item in the joined launch.
constexpr int kChromaSpan = 640;
}  // namespace

// Luma-only entry: with null chroma images Scale never builds a chroma table, so the launch cannot
// be joined and the flag it reports is dropped here.
OxaResult BltBicubicScaleYCL::ScaleY(OxaImage* pSrc, OxaImage* pDst, const BltRect& srcRect, const BltRect& dstRect,
                                     oxa_uint32, oxa_uint32 phases, OxaImage* pCoefficients) {
    bool withChroma = false;
    return Scale(pSrc, pDst, nullptr, nullptr, srcRect, dstRect, phases, pCoefficients, &withChroma);
}

// On Ok the caller must still look at *withChroma: false means that this call wrote no chroma,
// true that both planes were written by one launch.
OxaResult BltBicubicScaleYCL::ScaleYWithChroma(OxaImage* pSrc, OxaImage* pDst, OxaImage* pSrcUV, OxaImage* pDstUV,
                                               const BltRect& srcRect, const BltRect& dstRect, oxa_uint32,
                                               oxa_uint32 phases, OxaImage* pCoefficients, bool* withChroma) {
    return Scale(pSrc, pDst, pSrcUV, pDstUV, srcRect, dstRect, phases, pCoefficients, withChroma);
}

OxaResult BltBicubicScaleYCL::Scale(OxaImage* pSrc, OxaImage* pDst, OxaImage* pSrcUV, OxaImage* pDstUV,
                                    const BltRect& srcRect, const BltRect& dstRect, oxa_uint32 phases,
                                    OxaImage* pCoefficients, bool* withChroma) {
    *withChroma = false;
    static const oxa_uint64 ScaleNV12YId = OXA_KERNEL_ID(NV12Bicubic);
    OxaKernel* pKernel =
        OxaGetKernelOrTrace(m_pDevice, ScaleNV12YId, kFile, __LINE__, kFacility, L"pKernel = m_pDevice->GetKernel( ScaleNV12YId )");
    if (!pKernel) return OxaResult::Fail;
    // Checked before any table or weight work, since the phase count is used below to build the
    // luma table and is handed to the kernel together with this image.
    if (!BltCoefficientsHold(pCoefficients, phases)) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"BltCoefficientsHold( pCoefficients, phases )");
        return OxaResult::InvalidArgument;
    }

    // The kernel writes relative to the rectangle: keep it inside the plane.
    BltRect src = srcRect, dst = dstRect;
    // Works on copies: the chroma table halves the unclipped rectangles itself, and the key below
    // needs both the clipped and the unclipped ones.
    BltClipToPlane(src, dst, static_cast<float>(pDst->GetWidth()), static_cast<float>(pDst->GetHeight()));
    // Less than one pixel left in either direction after clipping counts as success with nothing
    // drawn, and *withChroma stays false.
    if (dst.GetWidth() < 1.0f || dst.GetHeight() < 1.0f) return OxaResult::Ok;
    // The chroma joins the launch where its table form has a run of quads.
    BltPlaneCopy chroma;
    // The rectangles go in as luma pixels with angle 0, and the last flag asks for a run of quads.
    // The table lives in m_chromaPasses, so building the luma table in m_passes further down does
    // not replace it.
    if (pSrcUV && pDstUV)
        OXA_RETURN_IF_FAILED(BltPlaneCopyTable( m_pDevice, m_chromaPasses, pSrcUV, pDstUV, srcRect, dstRect, 0, true, true, &chroma ));
    const BltPassTable& chromaTable = m_chromaPasses.Table();
    // The columns test must come first. When the chroma images are null, or BltPlaneCopyTable
    // returned before making a table, m_chromaPasses may still describe an earlier call and its
    // run must not be used.
    const bool joined = chroma.columns && chromaTable.run > 0;
    if (joined) {
        // The joined kernel takes the same first 16 arguments as the luma kernel it replaces here,
        // so the argument code below serves both and the chroma's follow at index 16.
        static const oxa_uint64 WithChromaId = OXA_KERNEL_ID(NV12BicubicWithChroma);
        pKernel = OxaGetKernelOrTrace(m_pDevice, WithChromaId, kFile, __LINE__, kFacility, L"pKernel = m_pDevice->GetKernel( WithChromaId )");
        if (!pKernel) return OxaResult::Fail;
    }

    // Whatever build reads has to be in this key as well: the clipped rectangles, the source width
    // and the phase count. A new input to BuildLumaPassTable that is not added here could leave a
    // table of other geometry in use.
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
    // Read after Positions has returned, as that call brings the table in line with the key. The
    // weight size and the kernel arguments below both come from it.
    const BltPassTable& table = m_passes.Table();
    const BltPixels& px = table.pixels;
    // Four float weights for each destination column: 1920 columns take 4 * 4 * 1920 = 30720
    // bytes.
    const qor_size weightBytes = 4 * sizeof(float) * static_cast<qor_size>(px.width);
    OxaBuffer* pWeights = nullptr;
    OXA_RETURN_IF_FAILED(m_passes.Weights( m_pDevice, weightBytes, &pWeights ));
    // The expansion is a kernel pass of its own and is skipped while the buffer already holds this
    // image's weights. It reads pPositions, so it has to follow the Positions call. WeightsFilled
    // is called after success, so a failed expansion is not recorded as held.
    if (!m_passes.WeightsHeld(pCoefficients)) {
        const OxaResult weights = BltExpandWeights(kFacility, kFile, m_pDevice, pPositions, px.width, pCoefficients, pWeights);
        if (weights != OxaResult::Ok) return weights;
        m_passes.WeightsFilled(pCoefficients);
    }

    oxa_uint32 index = 0;
    // A 32-bit unsigned texel carries four neighbouring 8-bit luma samples, so one read fetches
    // four of them. Arguments are bound by position, so the order of these calls must match the
    // kernel's parameters.
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs ( index++, pSrc, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer ( index++, pPositions, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, table.rowsAt ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, px.height ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer ( index++, pCoefficients, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, phases ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer ( index++, pWeights, OxaInOut::In ));
    // The destination is bound as a plain buffer, which is why the pitch follows: the kernel needs
    // it to find the start of a row.
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer ( index++, pDst, OxaInOut::Out ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pDst->GetPitch() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, px.left ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, px.top ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, px.width ));
    // The span told to the kernel must be the one the launch is divided by, or work items would
    // overlap or leave gaps.
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, kSpan ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, table.runFirst ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, table.run ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, table.lumaLeft ));
    if (!joined) return BltExecuteOverSpans(kFacility, kFile, pKernel, px.width, px.height, kSpan);

    // The chroma's rows after the luma's, each row's spans over the luma rows' work items.
    const BltPixels& uv = chroma.px;
    // Work items per luma row, rounded up: 1920 columns give (1920 + 255) / 256 = 8. A chroma row
    // of 960 columns likewise gives (960 + 639) / 640 = 2 spans.
    const int items = (px.width + kSpan - 1) / kSpan;
    const int uvItems = (uv.width + kChromaSpan - 1) / kChromaSpan;
    // Launch rows needed for all chroma spans, rounded up: 540 rows of 2 spans on 8 items take
    // (1080 + 7) / 8 = 135 rows. With 541 rows it is 136, and the last row has 6 items more than
    // there are spans left.
    const int uvRows = (uv.height * uvItems + items - 1) / items;
    // Same order as CopyTable in the plane copy uses, except that uvItems and the chroma height
    // stand between the span and the run.
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs ( index++, pSrcUV, OxaChannelOrder::RG, OxaChannelType::UnsignedInt8Norm ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer ( index++, pDstUV ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pDstUV->GetHeight() ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, pDstUV->GetPitch() ));
    // Just the vertical offset and scale of the map are passed, since the horizontal positions
    // come from the column table.
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, chroma.m.m1 ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgFloat ( index++, chroma.m.rs11 ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer ( index++, chroma.columns, OxaInOut::In ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, uv.left ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, uv.top ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, uv.width ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, kChromaSpan ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, uvItems ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, uv.height ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, chromaTable.runFirst ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, chromaTable.run ));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt ( index++, chromaTable.chromaLeft ));
    // For 1080 luma rows and 135 chroma rows the launch is 1215 rows high. The kernel got
    // px.height above and can tell from it where the chroma rows begin. The flag is set after this
    // succeeds, so a failed launch never reports the chroma as written.
    OXA_RETURN_IF_FAILED(BltExecuteOverSpans(kFacility, kFile, pKernel, px.width, px.height + uvRows, kSpan));
    *withChroma = true;
    return OxaResult::Ok;
}
