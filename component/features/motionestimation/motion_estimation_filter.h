// "MotionEstimationVI": block motion between the current and the previous
// luma pyramid ("PyramidScalerData"), coarse to fine, published per direction
// as pyramids of VectorsME2 fields ("ME2_VectorsPyramid_FWD", "_BWD"). The
// frame passes unchanged. The forward estimation alone is the device's side
// work: its fields are complete for the commands queued after a JoinSideWork.
#pragma once

#include "features/motionestimation/vectors_me2.h"
#include "oxa/buffer.h"
#include "oxa/filter_impl.h"
#include "oxa/pyramid_storage.h"

namespace oxa {

struct MEModelHistogram;

class MotionEstimationVIFilter : public OxaFilterImpl {
public:
    explicit MotionEstimationVIFilter(const OxaFilterParams* params) : OxaFilterImpl(params) {}
    ~MotionEstimationVIFilter() override { Reset(); }

    OxaResult NegotiateInput(OxaFrameMeta* pInMeta) override;
    OxaResult NegotiateOutput(const OxaFrameMeta* pInMeta, OxaFrameOutputMeta* pOutMeta) override;
    // Drops every resource and the profile memory.
    OxaResult Reset() override;
    OxaResult Process(OxaPropertyStorage* pContext, OxaFrame* pSrcFrame, OxaFrame* pDstFrame) override;
    OxaResult DeclareProperties() override;

    struct CommonSettings {
        bool doResize;
        bool filtration;
        bool advScaling;
        bool advFullSearch;
        oxa_uint32 direction;
        oxa_uint32 halfPelType;
        oxa_uint32 beginPyramidLevel;
        bool operator==(const CommonSettings& o) const {
            return doResize == o.doResize && filtration == o.filtration && advScaling == o.advScaling &&
                   advFullSearch == o.advFullSearch && direction == o.direction && halfPelType == o.halfPelType &&
                   beginPyramidLevel == o.beginPyramidLevel;
        }
    };
    struct ProfileSettings {
        oxa_uint32 searchLevels;
        oxa_uint32 halfPelSearchType;
        oxa_uint32 searchRadius;
        bool operator==(const ProfileSettings& o) const {
            return searchLevels == o.searchLevels && halfPelSearchType == o.halfPelSearchType &&
                   searchRadius == o.searchRadius;
        }
    };

private:
    // One direction's vector pyramids (current and previous, by m_pyramidID) and record.
    struct Direction {
        OxaInterfacePtr<OxaPyramidStorage> fields[2];
        OxaInterfacePtr<OxaBuffer> globalModelCoeffs;
    };

    OxaResult ReadParams(oxa_int32 width);
    CommonSettings ReadCommonSettings();
    ProfileSettings ReadProfileSettings();
    void ApplyProfile(oxa_int32 profile);
    static ProfileSettings GetProfileSettings(oxa_int32 profile);

    OxaResult PrepareResources(OxaFrame* pSrcFrame);
    OxaResult InitMEResources(Direction& direction);
    OxaResult CreateMEVectorsFieldsPyramid(OxaInterfacePtr<OxaPyramidStorage>& pyramid);
    OxaResult CreateSceneBuffers();
    OxaResult ZeroVectorsPyramid(OxaPyramidStorage* pyramid);
    // Zeroes the vector and companion images of field.
    OxaResult ZeroVectors(VectorsME2* field);
    // The count restarts with slot 0, so that the second computed frame finds the first in the other slot.
    void RestartFrameCount();

    // Direction d's estimation; the forward one as side work when it is the only one.
    OxaResult EstimateBeside(oxa_uint32 d, OxaBuffer* sceneChange);
    OxaResult EstimateDirection(oxa_uint32 d, Direction& direction, OxaBuffer* sceneChange);
    // counts: the histogram that level k + 1's scaling counted, and then the one level k's counts.
    OxaResult ProcessLevel(oxa_uint32 d, oxa_uint32 k, Direction& direction, OxaBuffer* sceneChange,
                           MEModelHistogram& counts);
    OxaBuffer* SceneRecord(OxaPropertyStorage* pContext);
    OxaResult Publish(OxaPropertyStorage* pContext);
    oxa_uint32 Resized() const { return m_commonSettings.doResize ? 1 : 0; }

    static constexpr CommonSettings kStartSettings{true, true, true, true, 2, 1, 5};
    CommonSettings m_commonSettings = kStartSettings;
    CommonSettings m_defaultSettings = kStartSettings;
    ProfileSettings m_profileSettings = GetProfileSettings(2);
    oxa_uint32 m_filterExecutionFlag = 0;
    oxa_int32 m_profileType = -1;
    oxa_uint32 m_searchRadius = 8;
    bool m_doForward = true;
    bool m_doBackward = true;
    bool m_directionChanged = false;

    OxaInterfacePtr<OxaPyramidStorage> m_pLumaPyramids[2];
    Direction m_directions[2];  // forward, backward
    OxaInterfacePtr<OxaPyramidStorage> m_pMEVectorsFieldsPyramidTemp;
    OxaInterfacePtr<OxaBuffer> m_pSceneChangeBuffer;
    OxaInterfacePtr<OxaBuffer> m_pSceneChangeBufferZero;
    oxa_uint32 m_pyramidID = 0;
    oxa_uint32 m_frameCounter = 0;
    oxa_int32 m_width = 0;
    oxa_int32 m_height = 0;
    oxa_uint32 m_levels = 0;
    bool m_resized = true;
};

}  // namespace oxa
