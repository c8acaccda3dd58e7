// The units of the directional deinterlacer: pull-down detection, spatial
// analysis, temporal luma and temporal chroma processing, each as CL and CPU.
#pragma once

#include "oxa/buffer.h"
#include "oxa/execution_unit.h"
#include "oxa/image.h"

namespace oxa {

class PullDownDetectUnit : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"PullDownDetectUnit"; }
    // Adds the field's difference sum against next2 to word 4 top0bot1 + 1.
    virtual OxaResult PullDownDetect(OxaBuffer* pPullDownData, OxaImage* pCurrField, OxaImage* pNextField2,
                                     oxa_int32 top0bot1) = 0;
};

class SpatialProcessingUnit : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"SpatialProcessingUnit"; }
    // Copies the field into its output rows and writes the angle codes.
    virtual OxaResult SpatialProcessing(OxaImage* pPlaneOut, OxaImage* pSpatialOut, OxaImage* pCurrField,
                                        oxa_int32 top0bot1) = 0;
};

class TemporalChromaProcessingUnit;

// The planes of TemporalChromaProcessing but top0bot1.
struct DirChromaPlanes {
    OxaImage* out;
    OxaBuffer* motionMap;
    OxaImage* curr;
    OxaImage* prev;
    OxaImage* next;
};

class TemporalProcessingUnit : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"TemporalProcessingUnit"; }
    // Fills the missing luma rows; mode = top0bot1 | (pullDownType << 1).
    virtual OxaResult TemporalProcessing(OxaImage* pPlaneOut, OxaImage* pSpatialIn, OxaBuffer* pMotionMap,
                                         OxaImage* pPastDiff, OxaImage* pFutrDiff, OxaBuffer* pPullDownData,
                                         OxaImage* pCurrField, OxaImage* pPrevField1, OxaImage* pPrevField2,
                                         OxaImage* pNextField1, OxaImage* pNextField2, oxa_int32 mode) = 0;
    // TemporalProcessing, then chroma's TemporalChromaProcessing of chromaPlanes with top0bot1 = mode & 1; the
    // first failure is returned. The CL unit makes both in one launch when chroma rides on it.
    virtual OxaResult TemporalFrame(OxaImage* pPlaneOut, OxaImage* pSpatialIn, OxaBuffer* pMotionMap,
                                    OxaImage* pPastDiff, OxaImage* pFutrDiff, OxaBuffer* pPullDownData,
                                    OxaImage* pCurrField, OxaImage* pPrevField1, OxaImage* pPrevField2,
                                    OxaImage* pNextField1, OxaImage* pNextField2, oxa_int32 mode,
                                    TemporalChromaProcessingUnit* chroma, const DirChromaPlanes& chromaPlanes);
};

class TemporalChromaProcessingUnit : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"TemporalChromaProcessingUnit"; }
    virtual OxaResult TemporalChromaProcessing(OxaImage* pPlaneOut, OxaBuffer* pMotionMap, OxaImage* pCurrField,
                                               OxaImage* pPrevField, OxaImage* pNextField, oxa_int32 top0bot1) = 0;
    // True for the CL unit, whose work the CL temporal unit's launch can do.
    virtual bool RidesOnTemporalLaunch() const { return false; }
};

class PullDownDetectCL : public OxaExecutionUnitImpl_T<PullDownDetectUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult PullDownDetect(OxaBuffer* pPullDownData, OxaImage* pCurrField, OxaImage* pNextField2,
                             oxa_int32 top0bot1) override;
};

class PullDownDetectCPU : public OxaExecutionUnitImpl_T<PullDownDetectUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult PullDownDetect(OxaBuffer* pPullDownData, OxaImage* pCurrField, OxaImage* pNextField2,
                             oxa_int32 top0bot1) override;
};

class SpatialProcessingCL : public OxaExecutionUnitImpl_T<SpatialProcessingUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult SpatialProcessing(OxaImage* pPlaneOut, OxaImage* pSpatialOut, OxaImage* pCurrField,
                                oxa_int32 top0bot1) override;
};

class SpatialProcessingCPU : public OxaExecutionUnitImpl_T<SpatialProcessingUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult SpatialProcessing(OxaImage* pPlaneOut, OxaImage* pSpatialOut, OxaImage* pCurrField,
                                oxa_int32 top0bot1) override;
};

class TemporalProcessingCL : public OxaExecutionUnitImpl_T<TemporalProcessingUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult TemporalProcessing(OxaImage* pPlaneOut, OxaImage* pSpatialIn, OxaBuffer* pMotionMap,
                                 OxaImage* pPastDiff, OxaImage* pFutrDiff, OxaBuffer* pPullDownData,
                                 OxaImage* pCurrField, OxaImage* pPrevField1, OxaImage* pPrevField2,
                                 OxaImage* pNextField1, OxaImage* pNextField2, oxa_int32 mode) override;
    // One launch for both planes when chroma rides on it and its motion map is pMotionMap at the same row
    // length, else the two units in turn.
    OxaResult TemporalFrame(OxaImage* pPlaneOut, OxaImage* pSpatialIn, OxaBuffer* pMotionMap, OxaImage* pPastDiff,
                            OxaImage* pFutrDiff, OxaBuffer* pPullDownData, OxaImage* pCurrField,
                            OxaImage* pPrevField1, OxaImage* pPrevField2, OxaImage* pNextField1,
                            OxaImage* pNextField2, oxa_int32 mode, TemporalChromaProcessingUnit* chroma,
                            const DirChromaPlanes& chromaPlanes) override;

private:
    // The launch of both: chromaPlanes null for the luma rows alone.
    OxaResult LaunchPlanes(OxaImage* pPlaneOut, OxaImage* pSpatialIn, OxaBuffer* pMotionMap, OxaImage* pPastDiff,
                           OxaImage* pFutrDiff, OxaBuffer* pPullDownData, OxaImage* const fields[5], oxa_int32 mode,
                           const DirChromaPlanes* chromaPlanes);
};

class TemporalProcessingCPU : public OxaExecutionUnitImpl_T<TemporalProcessingUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult TemporalProcessing(OxaImage* pPlaneOut, OxaImage* pSpatialIn, OxaBuffer* pMotionMap,
                                 OxaImage* pPastDiff, OxaImage* pFutrDiff, OxaBuffer* pPullDownData,
                                 OxaImage* pCurrField, OxaImage* pPrevField1, OxaImage* pPrevField2,
                                 OxaImage* pNextField1, OxaImage* pNextField2, oxa_int32 mode) override;
};

class TemporalChromaProcessingCL : public OxaExecutionUnitImpl_T<TemporalChromaProcessingUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult TemporalChromaProcessing(OxaImage* pPlaneOut, OxaBuffer* pMotionMap, OxaImage* pCurrField,
                                       OxaImage* pPrevField, OxaImage* pNextField, oxa_int32 top0bot1) override;
    bool RidesOnTemporalLaunch() const override { return true; }
};

class TemporalChromaProcessingCPU : public OxaExecutionUnitImpl_T<TemporalChromaProcessingUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult TemporalChromaProcessing(OxaImage* pPlaneOut, OxaBuffer* pMotionMap, OxaImage* pCurrField,
                                       OxaImage* pPrevField, OxaImage* pNextField, oxa_int32 top0bot1) override;
};

}  // namespace oxa
