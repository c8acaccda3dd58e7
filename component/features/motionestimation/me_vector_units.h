// The vector units around the search, CL only: the confidence-gated median
// ("MEVectorsFiltrationKernel"), the scaling of a field to the next finer
// level ("MEVectorsScaleAdvancedKernel") and the global motion vector
// ("SearchGlobalMotionModelSimpleKernel"). Fields are VectorsME2 images.
#pragma once

#include "oxa/buffer.h"
#include "oxa/execution_unit.h"
#include "oxa/image.h"

namespace oxa {

// The global model's histogram that a scaling counts its vectors into: the
// cells (zeroed), the maxima and the row pitch in cells; counted tells
// whether the scaling made the counts.
struct MEModelHistogram {
    OxaBuffer* cells = nullptr;
    oxa_int32 maxHorz = 0, maxVert = 0, pitch = 0;
    bool counted = false;
};

class MEVectorsFiltrationKernel : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"MEVectorsFiltrationKernel"; }
    // In and out fields of one size.
    virtual OxaResult Filter(OxaImage* inVectors, OxaImage* inAddInfo, OxaImage* outVectors,
                             OxaImage* outAddInfo) = 0;
};

class MEVectorsScaleAdvancedKernel : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"MEVectorsScaleAdvancedKernel"; }
    // first and second are the pictures of inVectors' level; out is the finer
    // field. inputVectorsGain: 1 when the level was searched, 2 when not.
    // counts, where given, receives the histogram of the vectors made.
    virtual OxaResult Scale(OxaImage* first, OxaImage* second, OxaImage* inVectors, OxaImage* inAddInfo,
                            OxaImage* outVectors, OxaImage* outAddInfo, oxa_uint32 inputVectorsGain,
                            MEModelHistogram* counts) = 0;
};

class SearchGlobalMotionModelSimpleKernel : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"SearchGlobalMotionModelSimpleKernel"; }
    // The record (two floats) brought to the coarsest of level levels; zero after a scene change.
    virtual OxaResult ScaleCoefficients(OxaBuffer* globalCoeffs, OxaBuffer* sceneChange, oxa_uint32 level) = 0;
    // The record from the heaviest 2 x 2 window of the histogram of vectors'
    // vectors within +-maxHorz, +-maxVert (1..1024), in half units of them.
    virtual OxaResult SearchModel(OxaImage* vectors, oxa_uint32 maxHorz, oxa_uint32 maxVert,
                                  OxaBuffer* globalCoeffs) = 0;
    // The zeroed histogram for vectors within +-maxHorz, +-maxVert, for a
    // scaling to count a field into before SearchCounted.
    virtual OxaResult HistogramFor(oxa_uint32 maxHorz, oxa_uint32 maxVert, MEModelHistogram* out) = 0;
    // SearchModel's record from the histogram that HistogramFor gave for the same maxima, once counted.
    virtual OxaResult SearchCounted(oxa_uint32 maxHorz, oxa_uint32 maxVert, OxaBuffer* globalCoeffs) = 0;
};

class MEVectorsFiltrationKernelGPU : public OxaExecutionUnitImpl_T<MEVectorsFiltrationKernel> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult Filter(OxaImage* inVectors, OxaImage* inAddInfo, OxaImage* outVectors, OxaImage* outAddInfo) override;
};

class MEVectorsScaleAdvancedKernelGPU : public OxaExecutionUnitImpl_T<MEVectorsScaleAdvancedKernel> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult Scale(OxaImage* first, OxaImage* second, OxaImage* inVectors, OxaImage* inAddInfo,
                    OxaImage* outVectors, OxaImage* outAddInfo, oxa_uint32 inputVectorsGain,
                    MEModelHistogram* counts) override;
};

class SearchGlobalMotionModelSimpleKernelGPU : public OxaExecutionUnitImpl_T<SearchGlobalMotionModelSimpleKernel> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult ScaleCoefficients(OxaBuffer* globalCoeffs, OxaBuffer* sceneChange, oxa_uint32 level) override;
    OxaResult SearchModel(OxaImage* vectors, oxa_uint32 maxHorz, oxa_uint32 maxVert, OxaBuffer* globalCoeffs) override;
    OxaResult HistogramFor(oxa_uint32 maxHorz, oxa_uint32 maxVert, MEModelHistogram* out) override;
    OxaResult SearchCounted(oxa_uint32 maxHorz, oxa_uint32 maxVert, OxaBuffer* globalCoeffs) override;

private:
    // The search's buffers, kept across levels and frames at the largest size asked.
    OxaInterfacePtr<OxaBuffer> m_histogram, m_sumWeight, m_completed, m_slots;
    // Counts were made into the histogram that no search's last group zeroed.
    bool m_histogramCounted = false;
    // The maxima of the histogram that HistogramFor last gave, 0 when none.
    oxa_uint32 m_countedHorz = 0, m_countedVert = 0;
};

}  // namespace oxa
