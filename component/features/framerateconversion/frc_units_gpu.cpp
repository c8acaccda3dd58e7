// The compensator's kernel units: bindings in each kernel's argument order.
#include <initializer_list>

#include "features/framerateconversion/frc_kernel_args.h"
#include "features/framerateconversion/frc_kernels.h"
#include "features/framerateconversion/frc_units.h"
#include "features/shared/argument_checks.h"
#include "oxa/device.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

constexpr const wchar_t* kFacility = kFrcUnitsFacility;
constexpr const wchar_t* kFile = kFrcUnitsFile;
constexpr OxaChannelOrder R = OxaChannelOrder::R;
constexpr OxaChannelOrder RG = OxaChannelOrder::RG;

// The view of the prepared vectors that each interpolation level reads.
void BindVectors(FrcKernelArgs& args, OxaImage* image, oxa_int32 level) {
    // Both views cover the same four bytes per vector: level 0 reads two normalised 16-bit
    // components, the other levels one packed 32-bit word which the kernel unpacks itself.
    if (level == 0)
        args.Image(image, RG, OxaChannelType::SignedInt16Norm);
    else
        args.Words(image);
}

// The call text is what gets traced when the lookup of id fails.
struct InterpolationKernel {
    oxa_uint64 id;
    const wchar_t* call;
};

// Ok when every image is there; otherwise traced and InvalidArgument (2).
OxaResult CheckImages(std::initializer_list<const void*> images) {
    // The elements are untyped so that images and buffers can share one list.
    for (const void* image : images)
        if (!image) {
            OxaTraceCondition(kFrcUnitsFile, __LINE__, kFrcUnitsFacility, L"every input of the unit != 0");
            return OxaResult::InvalidArgument;
        }
    return OxaResult::Ok;
}

// Ok when every row of image reaches rowBytes bytes (pitch) and it has rows
// rows: what a kernel writes into it bound as a buffer; otherwise traced with
// text and InvalidArgument (2).
OxaResult CheckHolds(OxaImage* image, oxa_int32 rowBytes, oxa_int32 rows, const wchar_t* text) {
    // An image bound as a buffer loses its width and height, so nothing on the kernel's side would
    // stop a write past the end. The pointer is dereferenced here, so CheckImages has to come
    // first.
    if (image->GetPitch() >= rowBytes && image->GetHeight() >= rows) return OxaResult::Ok;
    OxaTraceCondition(kFrcUnitsFile, __LINE__, kFrcUnitsFacility, text);
    return OxaResult::InvalidArgument;
}

// Level 2 is served by the default branch.
InterpolationKernel KernelOfLevel(oxa_int32 level) {
    switch (level) {
        case 0:
            return {OXA_KERNEL_ID(FRCVI_MCInterpolateLinear),
                    L"pKernel = m_pDevice->GetKernel( OXA_KERNEL_ID( "
                    L"FRCVI_MCInterpolateLinear ) )"};
        case 1:
            return {OXA_KERNEL_ID(FRCVI_MCInterpolate4x4),
                    L"pKernel = m_pDevice->GetKernel( OXA_KERNEL_ID( "
                    L"FRCVI_MCInterpolate4x4 ) )"};
        default:
            return {OXA_KERNEL_ID(FRCVI_MCInterpolateSeparate),
                    L"pKernel = m_pDevice->GetKernel( OXA_KERNEL_ID( "
                    L"FRCVI_MCInterpolateSeparate ) )"};
    }
}

}  // namespace

OxaResult FRCVIFallbackAnalysisGPU::Analyse(const FrcFallbackInputs& in) {
    // backwardPrevPrev is left out because it is never bound, so it may be null.
    OXA_RETURN_IF_FAILED(CheckImages({in.forward, in.backward, in.forwardInfo, in.backwardInfo, in.forwardOut,
                                      in.backwardOut, in.forwardPrev, in.backwardPrev, in.forwardPrevPrev,
                                      in.statistics, in.analysis, in.scene, in.result, in.blockMask}));
    // 256 words of four bytes need a single row with a pitch of at least 1024 bytes.
    for (OxaImage* record : {in.statistics, in.analysis, in.result})
        OXA_RETURN_IF_FAILED(CheckHolds(record, 4 * 256, 1, L"the statistics, state and result hold 256 words"));
    OxaKernel* pKernel =
        FrcUnitKernel(m_pDevice, OXA_KERNEL_ID(FRCVI_Fallback), L"pKernel = m_pDevice->GetKernel( kernelId )");
    if (!pKernel) return OxaResult::Fail;
    const oxa_int32 width = in.forward->GetWidth(), height = in.forward->GetHeight();
    FrcKernelArgs args(pKernel, kFrcUnitsFile, kFrcUnitsFacility);
    // Positions come from the order of these calls: statistics, for example, lands at index 19.
    // Inserting or moving one argument renumbers all that follow, so it must be matched in the
    // kernel's signature.
    args.Words(in.forward).Words(in.backward).Words(in.forwardOut).Words(in.backwardOut);
    args.Int(in.shiftParameter).Int(in.hasHistory ? 1 : 0);
    args.Words(in.forwardPrev).Words(in.backwardPrev).Words(in.forwardPrevPrev);
    args.Words(in.forwardInfo).Words(in.backwardInfo).Words(in.blockMask).Int(in.level == 2 ? 1 : 0);
    args.Int(width).Int(height).Int(in.longVectorThresh).Int(in.bigOcclusionThresh).Int(in.timeCoef);
    args.Int(in.fallbackStrength).AsBuffer(in.statistics).AsBuffer(in.analysis).Buffer(in.scene).AsBuffer(in.result);
    const qor_size local[3] = {16, 16, 1};
    // The global size must be a multiple of the 16 by 16 group. A field of 120 by 68 vectors is
    // launched as 128 by 80, and the true width and height are passed as arguments so that the
    // kernel can tell the padding from real blocks.
    const qor_size global[3] = {OxaRoundUp(static_cast<qor_size>(width), 16),
                                OxaRoundUp(static_cast<qor_size>(height), 16), 1};
    return args.Execute(3, global, local);
}

OxaResult FrcVIBlurImageGPU::Blur(OxaImage* pSrc, OxaImage* pDst) {
    const OxaResult fits = CheckBlurImages(pSrc, pDst, kFrcUnitsFile, kFrcUnitsFacility);
    if (fits != OxaResult::Ok) return fits;
    // Both pitches are handed over in words below; a remainder would be lost in the division and
    // shift each row further.
    if (pSrc->GetPitch() % 4 != 0 || pDst->GetPitch() % 4 != 0) {
        OxaTraceCondition(kFrcUnitsFile, __LINE__, kFrcUnitsFacility,
                          L"pSrc->GetPitch() % 4 == 0 && pDst->GetPitch() % 4 == 0");
        return OxaResult::Fail;
    }
    OxaKernel* pKernel =
        FrcUnitKernel(m_pDevice, OXA_KERNEL_ID(FRCVI_BlurSeparate), L"pKernel = m_pDevice->GetKernel( kernelId )");
    if (!pKernel) return OxaResult::Fail;
    // Counts whole words, rounded up: a row of 481 one-byte pixels takes 121 words.
    const oxa_int32 wordsPerRow = (pDst->GetWidth() * pDst->GetPixelSize() + 3) / 4;
    const oxa_int32 height = pSrc->GetHeight();
    FrcKernelArgs args(pKernel, kFrcUnitsFile, kFrcUnitsFacility);
    args.Words(pSrc).AsBuffer(pDst).Int(0).Int(wordsPerRow).Int(height);
    args.Int(pDst->GetPitch() / 4).Int(pSrc->GetPitch() / 4).Float(1.0f);
    const qor_size local[3] = {64, 4, 1};
    // Each group of 64 items accounts for 62 words of a row, so the width is the number of groups
    // times 64. 62 words need one group (64 items), 63 need two (128), and the 121 words above
    // also need two. Changing the local width means changing 61, 62 and 64 together.
    const qor_size global[3] = {(static_cast<qor_size>(wordsPerRow) + 61) / 62 * 64,
                                OxaRoundUp(static_cast<qor_size>(height), 4), 1};
    return args.Execute(3, global, local);
}

OxaResult FRCVICalculateStaticGainGPU::Calculate(OxaImage* prev, OxaImage* next, OxaImage* forward, OxaImage* backward,
                                                 OxaImage* history, OxaImage* gain, oxa_int32 blockSize,
                                                 oxa_float downscaleRatio) {
    OXA_RETURN_IF_FAILED(CheckImages({prev, next, forward, backward, history, gain}));
    // The kernel works on the masks in words, so a row may reach up to three bytes beyond its
    // pixels. A history 481 bytes wide gives 121 words, and the gain image must then have a pitch
    // of at least 484 bytes.
    const oxa_int32 historyWords = (history->GetWidth() * history->GetPixelSize() + 3) / 4;
    OXA_RETURN_IF_FAILED(CheckHolds(gain, 4 * historyWords, history->GetHeight(),
                                    L"pStaticMaskGain covers pStaticMaskHistory"));
    OxaKernel* pKernel = FrcUnitKernel(m_pDevice, OXA_KERNEL_ID(FRCVI_CalculateStaticGain),
                                       L"pKernel = m_pDevice->GetKernel( kernelId )");
    if (!pKernel) return OxaResult::Fail;
    FrcKernelArgs args(pKernel, kFrcUnitsFile, kFrcUnitsFacility);
    // The two luma images are bound twice, here as packed words and in the next line as normalised
    // single-channel samples.
    args.Words(prev).Words(next);
    args.Image(prev, R, OxaChannelType::UnsignedInt8Norm).Image(next, R, OxaChannelType::UnsignedInt8Norm);
    args.Image(forward, RG, OxaChannelType::SignedInt16Norm).Image(backward, RG, OxaChannelType::SignedInt16Norm);
    args.AsBuffer(history).Int(history->GetPitch()).Int(historyWords);
    args.Int(history->GetHeight()).AsBuffer(gain).Int(gain->GetPitch()).Int(blockSize).Float(downscaleRatio);
    const qor_size rowBytes = static_cast<qor_size>(prev->GetWidth()) * static_cast<qor_size>(prev->GetPixelSize());
    const qor_size local[3] = {8, 8, 1};
    // One item covers a word of four bytes. Rounding the row to 32 bytes before dividing by 4
    // makes the count a multiple of the group width 8: 481 bytes become 512, hence 128 items.
    const qor_size global[3] = {OxaRoundUp(rowBytes, 32) / 4, OxaRoundUp(static_cast<qor_size>(prev->GetHeight()), 8),
                                1};
    return args.Execute(2, global, local);
}

OxaResult FrcVIInterpolateGPU::Interpolate(const FrcInterpolateInputs& in) {
    OXA_RETURN_IF_FAILED(CheckImages({in.newerY, in.olderY, in.dstY, in.newerUV, in.olderUV, in.dstUV, in.staticGain,
                                      in.next, in.forward, in.backward, in.previous, in.fallbackResult}));
    // The mask is bound at level 2 only, so the other levels may leave it null.
    if (in.level == 2) OXA_RETURN_IF_FAILED(CheckImages({in.blockMask}));
    const InterpolationKernel kernel = KernelOfLevel(in.level);
    OxaKernel* pKernel = FrcUnitKernel(m_pDevice, kernel.id, kernel.call);
    if (!pKernel) return OxaResult::Fail;
    const oxa_int32 width = in.dstY->GetWidth(), height = in.dstY->GetHeight();
    const oxa_int32 fieldWidth = in.forward->GetWidth(), fieldHeight = in.forward->GetHeight();
    // Each work item produces four luma pixels of a row; a width of 1366 gives 342 words.
    const oxa_int32 words = (width + 3) / 4;
    // Destination pitches are passed in words, so they have to divide evenly by 4.
    if (in.dstY->GetPitch() % 4 != 0 || in.dstUV->GetPitch() % 4 != 0) {
        OxaTraceCondition(kFrcUnitsFile, __LINE__, kFrcUnitsFacility,
                          L"pDstY->GetPitch() % 4 == 0 && pDstUV->GetPitch() % 4 == 0");
        return OxaResult::InvalidArgument;
    }
    // The kernel writes the chroma words and rows of the older chroma plane.
    OXA_RETURN_IF_FAILED(CheckHolds(in.dstUV, 4 * PlaneRowWords(in.olderUV), in.olderUV->GetHeight(),
                                    L"pDstUV holds the rows and words of pPrevUV"));
    FrcKernelArgs args(pKernel, kFrcUnitsFile, kFrcUnitsFacility);
    args.Image(in.newerY, R, OxaChannelType::UnsignedInt8Norm).Image(in.olderY, R, OxaChannelType::UnsignedInt8Norm);
    args.Image(in.newerUV, RG, OxaChannelType::UnsignedInt8Norm)
        .Image(in.olderUV, RG, OxaChannelType::UnsignedInt8Norm);
    // The kernel takes forward and backward first, then next and previous, which differs from the
    // order of the struct's fields.
    for (OxaImage* field : {in.forward, in.backward, in.next, in.previous}) BindVectors(args, field, in.level);
    args.Image(in.staticGain, R, OxaChannelType::UnsignedInt8Norm);
    // This extra argument moves the later ones up by one: the packed newerY that follows is index
    // 10 at level 2 and index 9 otherwise.
    if (in.level == 2) args.Image(in.blockMask, R, OxaChannelType::UnsignedInt8);
    args.Words(in.newerY).Words(in.olderY).AsBuffer(in.dstY).AsBuffer(in.dstUV);
    args.Int(words).Int(height).Int(0).Int(0).Int(in.dstY->GetPitch() / 4).Int(in.dstUV->GetPitch() / 4);
    args.Float(in.c);
    // Ratio of the picture to the area the vector grid covers, below 1 when the last blocks
    // overhang. A height of 1080 with 68 rows of 16-pixel blocks gives 1080 / 1088, about 0.993;
    // an exact fit gives 1.
    args.Float(static_cast<oxa_float>(width) / static_cast<oxa_float>(fieldWidth * in.blockSize));
    args.Float(static_cast<oxa_float>(height) / static_cast<oxa_float>(fieldHeight * in.blockSize));
    args.Int(in.useHistory ? 1 : 0).Int(in.useStatic ? 1 : 0).Int(in.drawDebugRect ? 1 : 0);
    args.AsBuffer(in.fallbackResult);
    const qor_size local[3] = {8, 8, 1};
    // Rounded up to whole 8 by 8 groups: 342 words become 344 items. The real word and row counts
    // were bound above as arguments.
    const qor_size global[3] = {OxaRoundUp(static_cast<qor_size>(words), 8),
                                OxaRoundUp(static_cast<qor_size>(height), 8), 1};
    return args.Execute(2, global, local);
}

}  // namespace oxa
