// FrcVICompensator: resources, context inputs and the three steps.
#include <algorithm>

#include "features/framerateconversion/frc_compensator.h"
#include "features/framerateconversion/frc_compensator_trace.h"
#include "features/motionestimation/vectors_me2.h"
#include "features/shared/released_on_failure.h"
#include "oxa/interface_helpers.h"
#include "oxa/pyramid_storage.h"
#include "oxa/device.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t* const kFacility = kFrcCompensatorFacility;
const wchar_t* const kFile = kFrcCompensatorFile;

// Yields Fail whatever the condition text, so a caller can trace and leave in one return
// statement. The caller passes its own __LINE__, which keeps the traced line at the place of the
// check.
OxaResult Failed(oxa_uint32 line, const wchar_t* condition) {
    OxaTraceCondition(kFile, line, kFacility, condition);
    return OxaResult::Fail;
}

// Age 0 is the entry pushed last and the current size minus one is the oldest, so an age is valid
// only below the current size.
OxaImage* ImageAt(OxaCircularBuffer* ring, oxa_uint32 age) { return QueryImageInterface(ring->Get(age)); }

// A ring that does not exist yet counts as empty, so the history checks below need no null test of
// their own.
oxa_uint32 RingSize(const OxaInterfacePtr<OxaCircularBuffer>& ring) {
    return ring.IsNull() ? 0 : ring->GetCurrentSize();
}

// Size alone is not enough: a recycled image has to be interchangeable with one newly allocated
// from the same template, so format, tiling and memory flags must agree too.
bool SameShape(OxaImage* a, OxaImage* b) {
    return a->GetChannelOrder() == b->GetChannelOrder() && a->GetChannelType() == b->GetChannelType() &&
           a->GetTilingMode() == b->GetTilingMode() && a->GetMemoryFlags() == b->GetMemoryFlags() &&
           a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight();
}

// A zeroed device image, unless it exists already.
OxaResult EnsureImage(OxaDevice* device, OxaInterfacePtr<OxaImage>& image, OxaChannelOrder order, OxaChannelType type,
                      OxaMemoryFlags flags, oxa_int32 width, oxa_int32 height) {
    // An existing image is kept without comparing its size with the request. That holds only
    // because PrepareResources releases everything first when the frame size changes.
    if (!image.IsNull()) return OxaResult::Ok;
    OXA_RETURN_IF_FAILED(device->AllocImage(order, type, OxaTilingMode::Linear, flags, width, height, &image));
    // An image left set after a failed Zero would pass the null test above on the next call and be
    // taken as zeroed.
    OXA_RETURN_IF_FAILED(ReleasedOnFailure(image, image->Zero()));
    return OxaResult::Ok;
}

// Three entries are the deepest history used here: StaticGainStep reads blurred images up to age 2
// and Interpolate reads forward vectors up to age 2. A smaller ring would keep those size checks
// from ever passing.
OxaResult EnsureRing(OxaInterfacePtr<OxaCircularBuffer>& ring) {
    if (!ring.IsNull()) return OxaResult::Ok;
    OXA_RETURN_IF_FAILED(OxaCircularBuffer::Create(3, &ring));
    return OxaResult::Ok;
}

}  // namespace

// The Ensure helpers rebuild whatever is null, so a resource that depends on the frame size must
// be released here or it would survive a size change. Releasing the rings also discards the
// history, and the size checks in the steps start again from zero.
void FrcVICompensator::ReleaseResources() {
    m_preparedVectors[0].Release();
    m_preparedVectors[1].Release();
    m_bluredImages.Release();
    m_pBlockTypeMask.Release();
    m_pStaticGain.Release();
    m_pStaticHistory.Release();
    m_pFallbackStatistics.Release();
    m_pFallbackAnalysis.Release();
    m_pFallbackResult.Release();
    m_pTmpScene.Release();
    m_pZeroVectors.Release();
}

// Can be called for each frame: with an unchanged size, what already exists is kept and only the
// vector check at the end is evaluated again.
OxaResult FrcVICompensator::PrepareResources(OxaFrame* pSrcFrame, oxa_int32 blockSize) {
    const oxa_int32 width = pSrcFrame->GetWidth(), height = pSrcFrame->GetHeight();
    // Everything goes, even the 256 x 1 images whose size is fixed, because their contents and the
    // vector history belong to pictures of the former size.
    if (width != m_width || height != m_height) {
        ReleaseResources();
        m_width = width;
        m_height = height;
    }
    const oxa_int32 s = m_traits.staticScale;
    // Blocks are counted rounding up, then the count is raised to an even number. With blocks of
    // 8, 1920 x 1080 gives 240 x 135 and so a mask of 240 x 136.
    const oxa_int32 blockMapWidth = ((width + blockSize - 1) / blockSize + 1) & ~1;
    const oxa_int32 blockMapHeight = ((height + blockSize - 1) / blockSize + 1) & ~1;
    // One RGBA texel spans 4 s pixels across and s pixels down. For 1920 x 1080 that is 240 x 540
    // texels with s = 2 and 120 x 270 with s = 4.
    const oxa_int32 staticMapWidth = (width + 4 * s - 1) / (4 * s);
    const oxa_int32 staticMapHeight = (height + s - 1) / s;
    constexpr OxaChannelOrder R = OxaChannelOrder::R, RGBA = OxaChannelOrder::RGBA;
    constexpr OxaChannelType U8 = OxaChannelType::UnsignedInt8;
    constexpr OxaMemoryFlags HostWrite = OxaMemoryFlags::HostWriteOnly, ReadWrite = OxaMemoryFlags::ReadWrite;
    OxaDevice* device = GetDevice();
    OXA_RETURN_IF_FAILED(EnsureRing(m_preparedVectors[0]));
    OXA_RETURN_IF_FAILED(EnsureRing(m_preparedVectors[1]));
    OXA_RETURN_IF_FAILED(EnsureRing(m_bluredImages));
    OXA_RETURN_IF_FAILED(EnsureImage(device, m_pBlockTypeMask, R, U8, HostWrite, blockMapWidth, blockMapHeight));
    OXA_RETURN_IF_FAILED(EnsureImage(device, m_pStaticGain, RGBA, U8, HostWrite, staticMapWidth, staticMapHeight));
    OXA_RETURN_IF_FAILED(EnsureImage(device, m_pStaticHistory, RGBA, U8, HostWrite, staticMapWidth, staticMapHeight));
    OXA_RETURN_IF_FAILED(EnsureImage(device, m_pFallbackStatistics, RGBA, U8, ReadWrite, 256, 1));
    OXA_RETURN_IF_FAILED(EnsureImage(device, m_pFallbackAnalysis, RGBA, U8, ReadWrite, 256, 1));
    OXA_RETURN_IF_FAILED(EnsureImage(device, m_pFallbackResult, RGBA, U8, ReadWrite, 256, 1));
    // Decides for the current size whether Interpolate reads the prepared vector rings or the zero
    // field made below.
    m_hasVectors = MEVectorPyramidFits(width, height, kFrcPyramidLevels);
    if (!m_hasVectors && m_pZeroVectors.IsNull()) {
        // A fallback amount of 255 makes every made picture the plain
        // cross-fade of its two references.
        OXA_RETURN_IF_FAILED(EnsureImage(device, m_pZeroVectors, RGBA, U8, ReadWrite, 2, 2));
        // The 256 values of four bytes fill the single row of 256 RGBA texels: 255 in the first,
        // zero in the rest. m_pFallbackResult must have been allocated above before this copy.
        const oxa_uint32 crossFade[256] = {255, 0};
        OXA_RETURN_IF_FAILED(
            m_pFallbackResult->CopyFromHost(OxaSync::Blocking, crossFade, sizeof crossFade, sizeof crossFade));
    }
    // Stands in for the scene change buffer in FallbackAnalysis when the context does not provide
    // one.
    if (m_pTmpScene.IsNull()) {
        OXA_RETURN_IF_FAILED(device->AllocBuffer(ReadWrite, 12, &m_pTmpScene));
        OXA_RETURN_IF_FAILED(ReleasedOnFailure(m_pTmpScene, m_pTmpScene->Zero()));
    }
    return OxaResult::Ok;
}

// Supplies an image to write the next ring entry into, without pushing it; the caller pushes once
// the contents are ready. When the ring is full, the oldest image is handed out again, since the
// next push displaces it. With a capacity of 3, the first three rounds allocate and the fourth
// reuses the image at age 2.
OxaResult FrcVICompensator::GetRingImage(OxaCircularBuffer* ring, OxaImage* pTemplate, OxaInterfacePtr<OxaImage>& out) {
    const oxa_uint32 size = ring->GetCurrentSize();
    OxaImage* oldest = size == ring->GetCapacity() ? ImageAt(ring, size - 1) : nullptr;
    // Until the caller pushes, a reused image is still in the ring at the oldest age, so nothing
    // may read that age in the meantime. A template of another shape leads to a fresh allocation
    // instead.
    if (oldest && SameShape(oldest, pTemplate)) {
        out = oldest;
        return OxaResult::Ok;
    }
    const OxaResult err =
        GetDevice()->AllocImage(pTemplate->GetChannelOrder(), pTemplate->GetChannelType(), pTemplate->GetTilingMode(),
                                pTemplate->GetMemoryFlags(), pTemplate->GetWidth(), pTemplate->GetHeight(), &out);
    if (err != OxaResult::Ok) return Failed(__LINE__, L"OxaResult::Ok == err");
    if (out.IsNull()) return Failed(__LINE__, L"!pDst.IsNull()");
    return OxaResult::Ok;
}

// Looks both motion pyramids up in m_pContext, which must be set to the current property storage
// beforehand. The result is all or nothing: if one of the four images is absent, the call fails,
// so callers need no further null tests.
OxaResult FrcVICompensator::GetLevel0Vectors(Level0Vectors& out) {
    OxaPyramidStorage* pPyrForwVector = GetPyramidStorageProperty(m_pContext, L"ME2_VectorsPyramid_FWD");
    OxaPyramidStorage* pPyrBackwVector = GetPyramidStorageProperty(m_pContext, L"ME2_VectorsPyramid_BWD");
    if (!pPyrForwVector || !pPyrBackwVector) return Failed(__LINE__, L"0 != pPyrBackwVector && 0 != pPyrForwVector");
    VectorsME2* pVecForward = OxaQueryInterface<VectorsME2>(pPyrForwVector->Get(0));
    VectorsME2* pVecBackward = OxaQueryInterface<VectorsME2>(pPyrBackwVector->Get(0));
    if (!pVecForward || !pVecBackward) return Failed(__LINE__, L"0 != pVecForward && 0 != pVecBackward");
    out.forward = pVecForward->GetVectorsImage();
    out.backward = pVecBackward->GetVectorsImage();
    out.forwardInfo = pVecForward->GetAddInfoImage();
    out.backwardInfo = pVecBackward->GetAddInfoImage();
    if (out.forward.IsNull() || out.backward.IsNull() || out.forwardInfo.IsNull() || out.backwardInfo.IsNull())
        return Failed(__LINE__, L"0 != pVecForward && 0 != pVecBackward");
    return OxaResult::Ok;
}

// Picks level 1 of the luma pyramid for compensator level 0 and level 2 for the others, matching
// the downscale ratios 2 and 4 from the traits. Null means failure, already traced here.
OxaImage* FrcVICompensator::GetDownscaledSource() {
    OxaPyramidStorage* pPyrIamges = GetPyramidStorageProperty(m_pContext, L"PyramidScalerData");
    if (!pPyrIamges) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"0 != pPyrIamges");
        return nullptr;
    }
    OxaImage* pImage = QueryImageInterface(pPyrIamges->Get(m_traits.pyramidLevel));
    if (!pImage) OxaTraceCondition(kFile, __LINE__, kFacility, L"0 != pImage");
    return pImage;
}

// Hands this picture's level 0 vectors and two earlier prepared fields to the analysis unit, which
// gets outF and outB as new ring images. Once pushed, these are the fields StaticGainStep and
// Interpolate address by age. The join comes first because the vectors must be complete before
// they are used.
OxaResult FrcVICompensator::FallbackAnalysis() {
    // The forward vectors were estimated as side work.
    if (GetDevice()->JoinSideWork() != OxaResult::Ok) return Failed(__LINE__, L"OxaResult::Ok == err");
    Level0Vectors vectors;
    if (GetLevel0Vectors(vectors) != OxaResult::Ok) return Failed(__LINE__, L"err == OxaResult::Ok");
    OxaInterfacePtr<OxaImage> outF, outB;
    if (GetRingImage(m_preparedVectors[0], vectors.forward.Get(), outF) != OxaResult::Ok ||
        GetRingImage(m_preparedVectors[1], vectors.backward.Get(), outB) != OxaResult::Ok)
        return Failed(__LINE__, L"err == OxaResult::Ok");
    // Only ages 0 and 1 are read as history. In a full ring outF and outB are the images at age 2,
    // so the history never overlaps the images being written. With fewer than two entries the
    // outputs fill the history slots, and the flag passed along tells the unit so.
    const bool hasHistory = std::min(RingSize(m_preparedVectors[0]), RingSize(m_preparedVectors[1])) >= 2;
    OxaImage* prevF = hasHistory ? ImageAt(m_preparedVectors[0], 0) : outF.Get();
    OxaImage* prevB = hasHistory ? ImageAt(m_preparedVectors[1], 0) : outB.Get();
    OxaImage* prevPrevF = hasHistory ? ImageAt(m_preparedVectors[0], 1) : outF.Get();
    OxaImage* prevPrevB = hasHistory ? ImageAt(m_preparedVectors[1], 1) : outB.Get();
    OxaBuffer* pSceneChangeValue = OxaQueryInterfaceProperty<OxaBuffer>(m_pContext, L"SceneChangeValAndHistory");
    // The context's buffer takes precedence; the filter's own one, zeroed when it was created, is
    // used only without it.
    if (!pSceneChangeValue) pSceneChangeValue = m_pTmpScene.Get();
    if (!pSceneChangeValue) return Failed(__LINE__, L"pSceneChangeValue != 0");
    FrcVIFallbackAnalysis* pUnit = ExecutionUnit<FrcVIFallbackAnalysis>();
    // The initialiser is positional, so its order must follow the fields of FrcFallbackInputs.
    // Several neighbours share a type, and swapping them would still compile.
    const FrcFallbackInputs in{vectors.forward.Get(),
                               vectors.backward.Get(),
                               vectors.forwardInfo.Get(),
                               vectors.backwardInfo.Get(),
                               outF.Get(),
                               outB.Get(),
                               prevF,
                               prevB,
                               prevPrevF,
                               prevPrevB,
                               m_pFallbackStatistics.Get(),
                               m_pFallbackAnalysis.Get(),
                               pSceneChangeValue,
                               m_pFallbackResult.Get(),
                               m_pBlockTypeMask.Get(),
                               kShiftParameter,
                               kTimeCoef,
                               m_fallbackStrength,
                               m_thresholds.longVectorThresh,
                               m_thresholds.bigOcclusionThresh,
                               hasHistory,
                               m_level};
    if (!pUnit || pUnit->Analyse(in) != OxaResult::Ok) return Failed(__LINE__, L"OxaResult::Ok == err");
    // Pushed only after the analysis succeeded, and both together, so a failed picture leaves no
    // entry and equal ages in the two rings belong to the same picture.
    m_preparedVectors[0]->Push(outF.Get());
    m_preparedVectors[1]->Push(outB.Get());
    return OxaResult::Ok;
}

// Blurs the current downscaled luma into the ring, then computes the static gain from the two
// images before it. The current image itself takes part from the next call on.
OxaResult FrcVICompensator::StaticGainStep() {
    OxaImage* pSrcDownscaled = GetDownscaledSource();
    if (!pSrcDownscaled) return Failed(__LINE__, L"0 != pSrcDownscaled");
    OxaInterfacePtr<OxaImage> blurred;
    if (GetRingImage(m_bluredImages, pSrcDownscaled, blurred) != OxaResult::Ok)
        return Failed(__LINE__, L"OxaResult::Ok == err");
    FrcVIBlurImage* pBlur = ExecutionUnit<FrcVIBlurImage>();
    if (!pBlur || pBlur->Blur(pSrcDownscaled, blurred.Get()) != OxaResult::Ok)
        return Failed(__LINE__, L"OxaResult::Ok == pBlur->Blur(pSrcDownscaled, pBlurred)");
    m_bluredImages->Push(blurred.Get());
    // The blurred image is already pushed, so the history grows even when the step ends here. The
    // first two calls find one and two entries and leave the gain map as it is, zeroed at
    // creation; the third can calculate. A short history is not an error.
    if (RingSize(m_bluredImages) < 3 || RingSize(m_preparedVectors[0]) < 1 || RingSize(m_preparedVectors[1]) < 1)
        return OxaResult::Ok;
    // Age 2 is the older image of the pair and age 1 the one that followed it.
    OxaImage* prev = ImageAt(m_bluredImages, 2);
    OxaImage* next = ImageAt(m_bluredImages, 1);
    OxaImage* forward = ImageAt(m_preparedVectors[0], 0);
    OxaImage* backward = ImageAt(m_preparedVectors[1], 0);
    if (!prev || !next || !forward || !backward) return OxaResult::Fail;
    FrcVICalculateStaticGain* pUnit = ExecutionUnit<FrcVICalculateStaticGain>();
    // The history image is kept from call to call beside the gain map and goes away with the other
    // resources.
    if (!pUnit || pUnit->Calculate(prev, next, forward, backward, m_pStaticHistory.Get(), m_pStaticGain.Get(),
                                   kBlockSize, m_traits.downscaleRatio) != OxaResult::Ok)
        return Failed(__LINE__, L"OxaResult::Ok == err");
    return OxaResult::Ok;
}

// Gathers two reference pictures by age, the prepared vectors, the gain map and the fallback
// result for the interpolation unit. The weight c is passed through unchanged, and the caller
// chooses the ages.
OxaResult FrcVICompensator::Interpolate(OxaImage* pDstY, OxaImage* pDstUV, oxa_float c, oxa_uint32 olderAge,
                                        oxa_uint32 newerAge) {
    OxaCircularBuffer* pQueueY = OxaQueryInterfaceProperty<OxaCircularBuffer>(m_pContext, L"FrcReferenceYFramesQueue");
    if (!pQueueY) return Failed(__LINE__, L"0 != pQueueY");
    OxaCircularBuffer* pQueueUV =
        OxaQueryInterfaceProperty<OxaCircularBuffer>(m_pContext, L"FrcReferenceUVFramesQueue");
    if (!pQueueUV) return Failed(__LINE__, L"0 != pQueueUV");
    // The smaller size counts, so that an age accepted below exists in both rings of a pair.
    const oxa_uint32 n = std::min(pQueueY->GetCurrentSize(), pQueueUV->GetCurrentSize());
    const oxa_uint32 m = std::min(RingSize(m_preparedVectors[0]), RingSize(m_preparedVectors[1]));
    // An age is valid only below the size: ages 2 and 1 need three reference pictures. Vectors are
    // read at ages 0 and 1, hence at least two entries, unless the zero field replaces them.
    if (!(n > olderAge && n > newerAge && (m > 1 || !m_hasVectors))) return OxaResult::NoProperty;
    // The forward field at age 2 exists only with three entries. With two, age 1 is used a second
    // time and the flag is passed as false.
    const bool useHistory = m_hasVectors && m > 2;
    OxaImage* zero = m_pZeroVectors.Get();
    // Positional again, with the newer picture ahead of the older one in both planes. The vector
    // slots take backward age 0, forward age 1, backward age 1 and forward age 2 or 1.
    const FrcInterpolateInputs in{ImageAt(pQueueY, newerAge),
                                  ImageAt(pQueueY, olderAge),
                                  pDstY,
                                  ImageAt(pQueueUV, newerAge),
                                  ImageAt(pQueueUV, olderAge),
                                  pDstUV,
                                  m_pStaticGain.Get(),
                                  m_hasVectors ? ImageAt(m_preparedVectors[1], 0) : zero,
                                  m_hasVectors ? ImageAt(m_preparedVectors[0], 1) : zero,
                                  m_hasVectors ? ImageAt(m_preparedVectors[1], 1) : zero,
                                  m_hasVectors ? ImageAt(m_preparedVectors[0], useHistory ? 2 : 1) : zero,
                                  m_pFallbackResult.Get(),
                                  m_pBlockTypeMask.Get(),
                                  c,
                                  kBlockSize,
                                  useHistory,
                                  m_useStatic,
                                  m_drawDebugRect,
                                  m_level};
    // The sizes were sufficient, so a null image here is a real failure and not the short history
    // reported as NoProperty.
    if (!in.newerY || !in.olderY || !in.newerUV || !in.olderUV || !in.next || !in.forward || !in.backward ||
        !in.previous)
        return OxaResult::Fail;
    FrcVIInterpolate* pUnit = ExecutionUnit<FrcVIInterpolate>();
    if (!pUnit || pUnit->Interpolate(in) != OxaResult::Ok) return Failed(__LINE__, L"OxaResult::Ok == err");
    return OxaResult::Ok;
}

}  // namespace oxa
