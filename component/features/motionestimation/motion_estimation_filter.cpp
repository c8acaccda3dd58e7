// MotionEstimationVIFilter: resources, the coarse-to-fine estimation per
// direction and the publication of the vector pyramids.
#include "features/motionestimation/motion_estimation_filter.h"

#include <cstring>
#include <utility>

#include "features/motionestimation/me_search_units.h"
#include "features/motionestimation/me_vector_units.h"
#include "features/motionestimation/motion_estimation_names.h"
#include "features/motionestimation/vectors_me2.h"
#include "features/scenechange/scene_change_record.h"
#include "features/shared/nv12_meta.h"
#include "oxa/device.h"
#include "oxa/interface_helpers.h"
#include "oxa/trace.h"

namespace oxa {

using namespace me_names;

namespace {

// The call's failure traced in the failed-condition form and returned.
OxaResult Checked(OxaResult err, oxa_uint32 line) {
    // The line comes from the caller, since __LINE__ in here would name this helper for each
    // failure.
    if (err != OxaResult::Ok) OxaTraceCondition(kFile, line, kFacility, L"err == OxaResult::Ok");
    return err;
}

// A null pyramid gives null, so callers need to test just the returned field.
VectorsME2* FieldAt(OxaPyramidStorage* pyramid, oxa_uint32 level) {
    return pyramid ? OxaQueryInterface<VectorsME2>(pyramid->Get(level)) : nullptr;
}

OxaImage* LumaAt(OxaPyramidStorage* pyramid, oxa_uint32 level) {
    return pyramid ? OxaQueryInterface<OxaImage>(pyramid->Get(level)) : nullptr;
}

// Blocks along a side of the finest 16 x 16 field for a side of n pixels: one
// more than fits, rounded down to even.
oxa_int32 Blocks16(oxa_int32 n) { return ((n + 15) / 16 + 1) & ~1; }
// The same rounding for 8 x 8 blocks, in effect the covering count raised to even: 1080 pixels
// give 1087 / 8 = 135, plus one 136, which is kept; 1920 give 240, plus one 241, which drops to
// 240.
oxa_int32 Blocks8(oxa_int32 n) { return ((n + 7) / 8 + 1) & ~1; }

}  // namespace

OxaResult MotionEstimationVIFilter::NegotiateInput(OxaFrameMeta* pInMeta) {
    return NegotiateNv12Input(pInMeta, kNv12LumaInput, kFile, kFacility);
}

OxaResult MotionEstimationVIFilter::NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) {
    // The formats are compared just when both metas are present; a null one is passed on to
    // NegotiateNv12Output.
    if (pInMeta && pOutMeta && (pInMeta->format != OxaFrameFormat::NV12 || pOutMeta->format != OxaFrameFormat::NV12)) {
        OxaTraceCondition(kFile, __LINE__, kFacility,
                          L"pInMeta->format == OxaFrameFormat::NV12 && pOutMeta->format == OxaFrameFormat::NV12");
        return OxaResult::InvalidArgument;
    }
    return NegotiateNv12Output(pInMeta, pOutMeta, kNv12PassThroughOutput, kFile, kFacility);
}

OxaResult MotionEstimationVIFilter::Reset() {
    // No real picture has width 0, so PrepareResources sees a change and rebuilds the fields at
    // the next frame that is computed.
    m_width = 0;
    RestartFrameCount();
    m_profileType = -1;
    m_commonSettings = m_defaultSettings = kStartSettings;
    m_profileSettings = GetProfileSettings(2);
    for (OxaInterfacePtr<OxaPyramidStorage>& luma : m_pLumaPyramids) luma.Release();
    m_pMEVectorsFieldsPyramidTemp.Release();
    for (Direction& direction : m_directions) {
        for (OxaInterfacePtr<OxaPyramidStorage>& fields : direction.fields) fields.Release();
        direction.globalModelCoeffs.Release();
    }
    m_pSceneChangeBuffer.Release();
    m_pSceneChangeBufferZero.Release();
    return OxaResult::Ok;
}

// Builds one pyramid of empty fields, finest first. With resize on, an extra field of 8 x 8 blocks
// takes index 0 and moves the 16 x 16 ones up by one, so luma level k belongs to field k +
// resized. For 1920 x 1080 with three levels and resize, the fields are 240 x 136, 120 x 68, 60 x
// 34 and 30 x 18 blocks, with scales 2, 1, 0.5 and 0.25.
OxaResult MotionEstimationVIFilter::CreateMEVectorsFieldsPyramid(OxaInterfacePtr<OxaPyramidStorage>& pyramid) {
    const oxa_uint32 resized = Resized(), levels = m_levels;
    OXA_CHECKED(L"OxaPyramidStorage::Create(levels + resized, &pPyramid)",
                OxaPyramidStorage::Create(levels + resized, &pyramid));
    const auto add = [&](oxa_uint32 level, oxa_int32 w, oxa_int32 h, oxa_uint32 block, oxa_float scale) {
        OxaInterfacePtr<VectorsME2> field;
        OXA_CHECKED(L"VectorsME2::Create(GetDevice(), width, height, blockSize, blockSize, scale, &pVectors)",
                    VectorsME2::Create(GetDevice(), w, h, block, block, scale, &field));
        return pyramid->Set(level, field.Get());
    };
    if (resized) OXA_CHECKED(L"pPyramid->Set(0, pVectors)", add(0, Blocks8(m_width), Blocks8(m_height), 8, 2.0f));
    oxa_int32 w = m_width, h = m_height;
    oxa_float scale = 1.0f;
    for (oxa_uint32 k = 0; k < levels; ++k, w /= 2, h /= 2, scale /= 2)
        OXA_CHECKED(L"pPyramid->Set(k + resized, pVectors)", add(k + resized, Blocks16(w), Blocks16(h), 16, scale));
    return OxaResult::Ok;
}

// Gives one direction its global model and both of its field pyramids, one for the current frame
// and one for the previous frame, which serves as history. The two swap roles from frame to frame.
OxaResult MotionEstimationVIFilter::InitMEResources(Direction& direction) {
    OxaInterfacePtr<OxaBuffer> pGlobalModelCoeff;
    OXA_CHECKED(L"GetDevice()->AllocBuffer(OxaMemoryFlags::None, 8, &pGlobalModelCoeff)",
                GetDevice()->AllocBuffer(OxaMemoryFlags::None, 8, &pGlobalModelCoeff));
    // The model outlives a frame: ScaleCoefficients reads it before a search has written it, so it
    // has to start as zero motion.
    OXA_CHECKED(L"pGlobalModelCoeff->Zero()", pGlobalModelCoeff->Zero());
    direction.globalModelCoeffs = pGlobalModelCoeff;
    for (OxaInterfacePtr<OxaPyramidStorage>& fields : direction.fields)
        OXA_CHECKED(L"CreateMEVectorsFieldsPyramid(pPyramid)", CreateMEVectorsFieldsPyramid(fields));
    return OxaResult::Ok;
}

// Makes each scene record once and keeps it until Reset, also across size changes. A member is set
// only after its buffer is filled, so a failed call leaves it null and the next call tries again.
OxaResult MotionEstimationVIFilter::CreateSceneBuffers() {
    if (!m_pSceneChangeBuffer) {
        OxaInterfacePtr<OxaBuffer> buffer;
        OXA_CHECKED(L"GetDevice()->AllocBuffer(OxaMemoryFlags::ReadWrite, SceneChangeDetector::OutputBufferSize * "
                    L"sizeof(oxa_float), &m_pSceneChangeBuffer)",
                    GetDevice()->AllocBuffer(OxaMemoryFlags::ReadWrite, sizeof(SceneChangeRecord), &buffer));
        // Scene value 1 and a cut in the history: the first frames follow a cut.
        SceneChangeRecord startUp{1.0f, 1, 0};
        // The bytes are copied rather than assigned, so counter receives the bit pattern of 1.0f
        // and not the integer 1.
        std::memcpy(&startUp.counter, &startUp.value, sizeof startUp.value);
        OXA_CHECKED(L"m_pSceneChangeBuffer->CopyFromHost(OxaSync::Blocking, 12, values)",
                    buffer->CopyFromHost(OxaSync::Blocking, sizeof startUp, &startUp));
        m_pSceneChangeBuffer = buffer;
    }
    if (!m_pSceneChangeBufferZero) {
        OxaInterfacePtr<OxaBuffer> buffer;
        OXA_CHECKED(L"GetDevice()->AllocBuffer(OxaMemoryFlags::ReadWrite, SceneChangeDetector::OutputBufferSize * "
                    L"sizeof(oxa_float), &m_pSceneChangeBufferZero)",
                    GetDevice()->AllocBuffer(OxaMemoryFlags::ReadWrite, sizeof(SceneChangeRecord), &buffer));
        // This record stands in when the context offers none: scene value 0 and no cut in the
        // history.
        OXA_CHECKED(L"m_pSceneChangeBufferZero->Zero()", buffer->Zero());
        m_pSceneChangeBufferZero = buffer;
    }
    return OxaResult::Ok;
}

// Rebuilds the fields when the picture size, level count, resize setting or directions differ from
// those they were made for. It must run before SceneRecord and the estimation, which use the
// buffers made here.
OxaResult MotionEstimationVIFilter::PrepareResources(OxaFrame* pSrcFrame) {
    OxaImage* luma = pSrcFrame->GetPlane(OxaPlaneId::PlaneY);
    if (!luma) {
        OxaTraceNull(kFile, __LINE__, kFacility, L"pSrcFrame->GetPlane(OxaPlaneId::PlaneY)");
        return OxaResult::InvalidArgument;
    }
    const oxa_uint32 levels = m_commonSettings.beginPyramidLevel;
    // A direction taken up during "Repeat result" frames has no fields yet.
    const bool missing = (m_doForward && !m_directions[0].fields[0]) || (m_doBackward && !m_directions[1].fields[0]);
    const bool changed = luma->GetWidth() != m_width || luma->GetHeight() != m_height || levels != m_levels ||
                         m_commonSettings.doResize != m_resized || m_directionChanged || missing;
    // Frames that repeat a result never rebuild, because the fields they publish would be lost.
    // The difference stays visible in the stored values, so the next computed frame acts on it.
    if (changed && m_filterExecutionFlag == 0) {
        m_width = luma->GetWidth();
        m_height = luma->GetHeight();
        m_levels = levels;
        m_resized = m_commonSettings.doResize;
        // New fields carry no history, so counting restarts and this frame publishes zero vectors
        // instead of being matched with an earlier picture.
        RestartFrameCount();
        // One scratch pyramid serves both directions; it receives the filtered fields, level by
        // level.
        OXA_CHECKED(L"CreateMEVectorsFieldsPyramid(m_pMEVectorsFieldsPyramidTemp)",
                    CreateMEVectorsFieldsPyramid(m_pMEVectorsFieldsPyramidTemp));
        if (m_doForward)
            OXA_CHECKED(L"InitMEResources(m_pMEVectorsFieldsPyramidFWD[m_pyramidID], m_pMEVectorsFieldsPyramidFWD[1 - "
                        L"m_pyramidID], m_globalModelCoeffsFwd)",
                        InitMEResources(m_directions[0]));
        if (m_doBackward)
            OXA_CHECKED(L"InitMEResources(m_pMEVectorsFieldsPyramidBWD[m_pyramidID], m_pMEVectorsFieldsPyramidBWD[1 - "
                        L"m_pyramidID], m_globalModelCoeffsBwd)",
                        InitMEResources(m_directions[1]));
    }
    return CreateSceneBuffers();
}

// A null pyramid or a level without a field is skipped and does not count as a failure.
OxaResult MotionEstimationVIFilter::ZeroVectorsPyramid(OxaPyramidStorage* pyramid) {
    for (oxa_uint32 level = 0; pyramid && level < pyramid->GetLevelsCount(); ++level)
        if (VectorsME2* field = FieldAt(pyramid, level)) OXA_RETURN_IF_FAILED(ZeroVectors(field));
    return OxaResult::Ok;
}

OxaResult MotionEstimationVIFilter::ZeroVectors(VectorsME2* field) {
    OXA_CHECKED(L"field->GetVectorsImage()->Zero()", field->GetVectorsImage()->Zero());
    OXA_CHECKED(L"field->GetAddInfoImage()->Zero()", field->GetAddInfoImage()->Zero());
    return OxaResult::Ok;
}

// Chooses the scene record for this frame and relies on CreateSceneBuffers having run. Process
// asks from count 1 on, so counts 1 to 4 get the start-up record and the context is consulted from
// count 5. A missing property quietly gives the zero record; one that is not a buffer is traced
// first.
OxaBuffer* MotionEstimationVIFilter::SceneRecord(OxaPropertyStorage* pContext) {
    if (m_frameCounter < 5) return m_pSceneChangeBuffer;
    OxaInterface* value = nullptr;
    if (pContext->GetProperty(kSceneChangeRecordKey, &value) != OxaResult::Ok) return m_pSceneChangeBufferZero;
    OxaBuffer* sceneChangeBuffer = OxaQueryInterface<OxaBuffer>(value);
    if (!sceneChangeBuffer) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"sceneChangeBuffer.IsNull() == false");
        return m_pSceneChangeBufferZero;
    }
    return sceneChangeBuffer;
}

// Runs one frame: read the settings, prepare the fields, estimate each enabled direction, publish,
// then advance the frame count. When m_filterExecutionFlag is not 0 the estimation and the count
// are skipped, and the last computed fields are published again.
OxaResult MotionEstimationVIFilter::Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) {
    if (!pSrcFrame || !pDstFrame || !pContext) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pFrameIn != 0 && pFrameOut != 0");
        return OxaResult::InvalidArgument;
    }
    OxaImage* luma = pSrcFrame->GetPlane(OxaPlaneId::PlaneY);
    // A missing luma plane is passed on as width 0 and gets its own trace in PrepareResources. The
    // settings must be read first, since the size test below needs beginPyramidLevel.
    if (ReadParams(luma ? luma->GetWidth() : 0) != OxaResult::Ok) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"err == OxaResult::Ok");
        return OxaResult::InvalidArgument;
    }
    // Too small for a vector field: nothing to estimate, nothing published.
    if (luma && !MEVectorPyramidFits(luma->GetWidth(), luma->GetHeight(), m_commonSettings.beginPyramidLevel))
        return OxaResult::Ok;
    const OxaResult prepared = PrepareResources(pSrcFrame);
    if (prepared != OxaResult::Ok) return prepared;

    const bool computing = m_filterExecutionFlag == 0;
    if (computing) {
        OxaPyramidStorage* pPyramidStorageOXA = GetPyramidStorageProperty(pContext, kLumaPyramidKey);
        if (!pPyramidStorageOXA) {
            OxaTraceCondition(kFile, __LINE__, kFacility, L"err == OxaResult::Ok && pPyramidStorageOXA != 0");
            return OxaResult::Fail;
        }
        // The luma pyramid is held in this frame's slot because the next computed frame uses it as
        // the previous picture.
        m_pLumaPyramids[m_pyramidID] = pPyramidStorageOXA;
        const bool in[2] = {m_doForward, m_doBackward};
        // The first frame has no earlier picture to match. Its zeroed fields are published and
        // also become the history that the second frame's search reads.
        if (m_frameCounter == 0) {
            for (oxa_uint32 d = 0; d < 2; ++d)
                if (in[d]) OXA_RETURN_IF_FAILED(ZeroVectorsPyramid(m_directions[d].fields[m_pyramidID]));
        } else {
            OxaBuffer* sceneChange = SceneRecord(pContext);
            for (oxa_uint32 d = 0; d < 2; ++d)
                if (in[d]) {
                    const OxaResult err = Checked(EstimateBeside(d, sceneChange), __LINE__);
                    if (err != OxaResult::Ok) return err;
                }
        }
    }
    const OxaResult published = Publish(pContext);
    if (published != OxaResult::Ok) return published;
    // The count moves only after publishing, since Publish still needs this frame's slot. After an
    // error above it does not move, so the next computed frame writes the same slot again.
    if (computing) {
        ++m_frameCounter;
        m_pyramidID = m_frameCounter % 2;
    }
    return OxaResult::Ok;
}

void MotionEstimationVIFilter::RestartFrameCount() {
    m_frameCounter = 0;
    m_pyramidID = 0;
}

OxaResult MotionEstimationVIFilter::Publish(OxaPropertyStorage* pContext) {
    // The slot has already flipped after a computed frame, so a repeat has to look at the other
    // one. After counts 0 and 1, m_pyramidID is 0 again and the newest fields are in slot 1.
    const oxa_uint32 slot = m_filterExecutionFlag == 0 ? m_pyramidID : 1 - m_pyramidID;
    const std::pair<bool, const wchar_t*> keys[2] = {{m_doForward, kForwardKey}, {m_doBackward, kBackwardKey}};
    for (oxa_uint32 d = 0; d < 2; ++d) {
        if (!keys[d].first) continue;
        OxaPyramidStorage* pyramid = m_directions[d].fields[slot];
        const OxaResult err =
            Checked(pContext->SetProperty(keys[d].second, static_cast<OxaInterface*>(pyramid)), __LINE__);
        if (err != OxaResult::Ok) return err;
    }
    return OxaResult::Ok;
}

// Runs a direction, as side work of the device if forward is the only one enabled.
OxaResult MotionEstimationVIFilter::EstimateBeside(oxa_uint32 d, OxaBuffer* sceneChange) {
    // Both directions share the scratch fields and the model's buffers: then both run in order.
    if (d != 0 || m_doBackward) return EstimateDirection(d, m_directions[d], sceneChange);
    OXA_RETURN_IF_FAILED(GetDevice()->BeginSideWork());
    const OxaResult estimated = EstimateDirection(d, m_directions[d], sceneChange);
    // Side work is ended even if the estimation failed, so begin and end stay paired. The
    // estimation's error takes precedence over that of the ending.
    const OxaResult ended = GetDevice()->EndSideWork();
    return estimated != OxaResult::Ok ? estimated : ended;
}

// Estimates one direction from the coarsest level to the finest. Each level refines the
// predictions in its field and scales them into the next finer field, so only the coarsest needs a
// starting value. The global model is adapted first, because the first searched level may read it
// unchanged.
OxaResult MotionEstimationVIFilter::EstimateDirection(oxa_uint32 d, Direction& direction, OxaBuffer* sceneChange) {
    const oxa_uint32 levels = m_commonSettings.beginPyramidLevel;
    // The coarsest level starts from zero vectors; when it is searched, the
    // search writes every companion, so only the vectors are zeroed.
    if (VectorsME2* top = FieldAt(direction.fields[m_pyramidID], levels - 1 + Resized())) {
        if (m_profileSettings.searchLevels > 0)
            OXA_CHECKED(L"field->GetVectorsImage()->Zero()", top->GetVectorsImage()->Zero());
        else
            OXA_RETURN_IF_FAILED(ZeroVectors(top));
    }
    if (SearchGlobalMotionModelSimpleKernel* pModel = ExecutionUnit<SearchGlobalMotionModelSimpleKernel>())
        OXA_CHECKED(L"ExecutionUnit<SearchGlobalMotionModelSimpleKernel>()->ScaleCoefficients( pGlobalModelCoeff, "
                    L"sceneChangeBuffer, m_profileSettings.searchLevels)",
                    pModel->ScaleCoefficients(direction.globalModelCoeffs, sceneChange,
                                              m_profileSettings.searchLevels));
    // The histogram that each level's scaling counts for the next level's model search.
    MEModelHistogram counts;
    // The test comes before the decrement, so the unsigned k visits levels - 1 down to 0 and stops
    // without wrapping: 2, 1, 0 for three levels.
    for (oxa_uint32 k = levels; k-- > 0;) {
        const OxaResult err = Checked(ProcessLevel(d, k, direction, sceneChange, counts), __LINE__);
        if (err != OxaResult::Ok) return err;
    }
    return OxaResult::Ok;
}

// Handles level k of one direction: optional global model, search and median filter, then the
// scaling into the next finer field. An unsearched level is only scaled. counts carries a
// histogram from one call to the next, so the calls must go from coarse to fine.
OxaResult MotionEstimationVIFilter::ProcessLevel(oxa_uint32 d, oxa_uint32 k, Direction& direction,
                                                 OxaBuffer* sceneChange, MEModelHistogram& counts) {
    const oxa_uint32 levels = m_commonSettings.beginPyramidLevel, resized = Resized();
    const oxa_uint32 f = k + resized, searchLevels = m_profileSettings.searchLevels;
    // Forward takes the current picture as first and the previous one as second; backward swaps
    // them. With m_pyramidID 1, sel is 1 for d = 0 and 0 for d = 1.
    const oxa_uint32 sel = (m_pyramidID + d) % 2;
    OxaImage* firstImageField = LumaAt(m_pLumaPyramids[sel], k);
    OxaImage* secondImageField = LumaAt(m_pLumaPyramids[1 - sel], k);
    if (!firstImageField || !secondImageField) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"firstImageField != NULL && secondImageField != NULL");
        return OxaResult::Fail;
    }
    OxaPyramidStorage* current = direction.fields[m_pyramidID];
    VectorsME2* pVectorsField = FieldAt(current, f);
    if (!pVectorsField) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pVectorsField != NULL");
        return OxaResult::Fail;
    }
    // True for the coarsest searchLevels levels: of five levels with searchLevels 3, k = 4, 3 and
    // 2 are searched. Written as a sum, the test cannot wrap below zero when searchLevels exceeds
    // levels.
    const bool searched = searchLevels + k >= levels;
    SearchGlobalMotionModelSimpleKernel* pModel = ExecutionUnit<SearchGlobalMotionModelSimpleKernel>();
    if (searched) {
        // With resize on, f equals levels at the coarsest level alone, which then uses the record
        // as ScaleCoefficients left it.
        if (f != levels) {
            // The range doubles with each finer level, as the vectors do: with three levels it is
            // 8, 16 and 32 for k = 2, 1 and 0. SearchModel's limit of 1024 is reached at the
            // finest of eight levels.
            const oxa_uint32 maxVector = 8u << (levels - k - 1);
            // The coarser level's scaling counted the field's vectors where it could.
            const bool counted = counts.counted && counts.maxHorz == static_cast<oxa_int32>(maxVector);
            // Cleared once its state has been read, so that a histogram serves one level only.
            counts = MEModelHistogram{};
            const OxaResult err =
                Checked(!pModel    ? OxaResult::Fail
                        : counted ? pModel->SearchCounted(maxVector, maxVector, direction.globalModelCoeffs)
                                  : pModel->SearchModel(pVectorsField->GetVectorsImage(), maxVector, maxVector,
                                                        direction.globalModelCoeffs),
                        __LINE__);
            if (err != OxaResult::Ok) return err;
        }
        const oxa_uint32 type = m_profileSettings.halfPelSearchType;
        // Type 0 asks for half-pel output at each searched level, 1 at the finest only, 2 at the
        // others only; a different value turns it off.
        const bool halfPel = type == 0 || (type == 1 && k == 0) || (type == 2 && k != 0);
        // The same level in the other slot, which holds the previous computed frame's field.
        VectorsME2* history = FieldAt(direction.fields[1 - m_pyramidID], f);
        MEVectorsSearchAdvKernel* pSearch = ExecutionUnit<MEVectorsSearchAdvKernel>();
        const OxaResult searchErr =
            Checked(pSearch && history
                        ? pSearch->Search(firstImageField, secondImageField, pVectorsField->GetVectorsImage(),
                                          direction.globalModelCoeffs, history->GetVectorsImage(),
                                          pVectorsField->GetAddInfoImage(), k == 0 ? m_searchRadius : 8, d,
                                          sceneChange, halfPel, m_commonSettings.halfPelType)
                        : OxaResult::Fail,
                    __LINE__);
        if (searchErr != OxaResult::Ok) return searchErr;
        if (m_commonSettings.filtration) {
            VectorsME2* pVectorsFieldTemp = FieldAt(m_pMEVectorsFieldsPyramidTemp, f);
            if (!pVectorsFieldTemp) {
                OxaTraceCondition(kFile, __LINE__, kFacility, L"pVectorsFieldTemp != NULL");
                return OxaResult::Fail;
            }
            MEVectorsFiltrationKernel* pFilter = ExecutionUnit<MEVectorsFiltrationKernel>();
            const OxaResult err = Checked(
                pFilter ? pFilter->Filter(pVectorsField->GetVectorsImage(), pVectorsField->GetAddInfoImage(),
                                          pVectorsFieldTemp->GetVectorsImage(), pVectorsFieldTemp->GetAddInfoImage())
                        : OxaResult::Fail,
                __LINE__);
            if (err != OxaResult::Ok) return err;
            // The filtered field takes the level's place; the searched one becomes scratch.
            OxaInterfacePtr<VectorsME2> searchedField = pVectorsField;
            current->Set(f, pVectorsFieldTemp);
            m_pMEVectorsFieldsPyramidTemp->Set(f, searchedField.Get());
            // The scaling below has to read the filtered vectors, not the searched ones.
            pVectorsField = pVectorsFieldTemp;
        }
    }
    // Without resize, level 0 is the last field. With it, level 0 is still scaled into the 8 x 8
    // field, so f - 1 below cannot wrap in either case.
    if (k == 0 && resized == 0) return OxaResult::Ok;
    VectorsME2* pVectorsFieldNext = FieldAt(current, f - 1);
    if (!pVectorsFieldNext) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pVectorsFieldNext != NULL");
        return OxaResult::Fail;
    }
    // Where the finer level searches its global model, the scaling counts its histogram.
    counts = MEModelHistogram{};
    // This is the searched test applied to level k - 1, and the range is the one that level will
    // compute. With three levels and k = 2 it is 8 << 1 = 16, matching maxVector at k = 1; a
    // mismatch would make that level count again through SearchModel.
    if (k > 0 && searchLevels + k - 1 >= levels && pModel) {
        const oxa_uint32 maxVector = 8u << (levels - k);
        OXA_RETURN_IF_FAILED(Checked(pModel->HistogramFor(maxVector, maxVector, &counts), __LINE__));
    }
    MEVectorsScaleAdvancedKernel* pScale = ExecutionUnit<MEVectorsScaleAdvancedKernel>();
    // A searched field already holds doubled vectors and an unsearched one plain predictions,
    // hence gain 1 or 2: a displacement of 3 is stored as 6 and taken once, or stored as 3 and
    // doubled. Both give 6 in the finer level's pixels. The histogram is passed only if
    // HistogramFor supplied its cells.
    return Checked(pScale ? pScale->Scale(firstImageField, secondImageField, pVectorsField->GetVectorsImage(),
                                          pVectorsField->GetAddInfoImage(), pVectorsFieldNext->GetVectorsImage(),
                                          pVectorsFieldNext->GetAddInfoImage(), searched ? 1 : 2,
                                          counts.cells ? &counts : nullptr)
                          : OxaResult::Fail,
                   __LINE__);
}

}  // namespace oxa
