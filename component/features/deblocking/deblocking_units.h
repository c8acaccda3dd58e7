// The deblocking units: detection, weight averaging and the two removal
// passes, each with a CL implementation (the default) and a CPU twin that
// gives the same bytes. Maps hold one 4-byte entry per 8 x 8 block of the Y
// plane (width / 8 x height / 8), row by row.
#pragma once

#include "oxa/buffer.h"
#include "oxa/execution_unit.h"
#include "oxa/image.h"

namespace oxa {

class DeblockingDetectBlocks : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"DeblockingDetectBlocks"; }
    // Modes (i32) and weights (f32) of the vertical boundary right of each
    // block and of the horizontal one below it.
    virtual OxaResult DetectBlocks(OxaImage* pYIn, OxaBuffer* pFlagV, OxaBuffer* pFlagH, OxaBuffer* pWeightsV,
                                   OxaBuffer* pWeightsH, oxa_int32 strength) = 0;
};

class DeblockingProcessWeightMap : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"DeblockingProcessWeightMap"; }
    // Each inner block's weight becomes the mean of its 3 x 3 neighbourhood.
    virtual OxaResult ProcessWeightMap(OxaBuffer* pWeightsVIn, OxaBuffer* pWeightsHIn, OxaBuffer* pWeightsVOut,
                                       OxaBuffer* pWeightsHOut, oxa_uint32 blockMapWidth,
                                       oxa_uint32 blockMapHeight) = 0;
};

class DeblockingVerticalEdgesRemoval : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"DeblockingVerticalEdgesRemoval"; }
    // Smooths the luma and chroma across vertical boundaries; drawBlocks
    // whitens the outline of every block whose boundary weight exceeds 0.1.
    virtual OxaResult VerticalEdgesRemoval(OxaImage* pYInOut, OxaImage* pUVInOut, OxaBuffer* pFlag,
                                           OxaBuffer* pWeights, bool drawBlocks) = 0;
};

class DeblockingHorizontalEdgesRemoval : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"DeblockingHorizontalEdgesRemoval"; }
    virtual OxaResult HorizontalEdgesRemoval(OxaImage* pYInOut, OxaImage* pUVInOut, OxaBuffer* pFlag,
                                             OxaBuffer* pWeights, bool drawBlocks) = 0;
};

// The CL implementations hold the device only.
template <class I>
class DeblockingUnitCL : public I {
public:
    DeblockingUnitCL(OxaDevice* device, OxaExecutionUnitContext) : m_pDevice(device) {}

protected:
    OxaDevice* m_pDevice;
};

class DeblockingDetectBlocksCL : public DeblockingUnitCL<DeblockingDetectBlocks> {
public:
    using DeblockingUnitCL::DeblockingUnitCL;
    OxaResult DetectBlocks(OxaImage* pYIn, OxaBuffer* pFlagV, OxaBuffer* pFlagH, OxaBuffer* pWeightsV,
                           OxaBuffer* pWeightsH, oxa_int32 strength) override;
};

class DeblockingProcessWeightMapCL : public DeblockingUnitCL<DeblockingProcessWeightMap> {
public:
    using DeblockingUnitCL::DeblockingUnitCL;
    OxaResult ProcessWeightMap(OxaBuffer* pWeightsVIn, OxaBuffer* pWeightsHIn, OxaBuffer* pWeightsVOut,
                               OxaBuffer* pWeightsHOut, oxa_uint32 blockMapWidth, oxa_uint32 blockMapHeight) override;
};

class DeblockingVerticalEdgesRemovalCL : public DeblockingUnitCL<DeblockingVerticalEdgesRemoval> {
public:
    using DeblockingUnitCL::DeblockingUnitCL;
    OxaResult VerticalEdgesRemoval(OxaImage* pYInOut, OxaImage* pUVInOut, OxaBuffer* pFlag, OxaBuffer* pWeights,
                                   bool drawBlocks) override;
};

class DeblockingHorizontalEdgesRemovalCL : public DeblockingUnitCL<DeblockingHorizontalEdgesRemoval> {
public:
    using DeblockingUnitCL::DeblockingUnitCL;
    OxaResult HorizontalEdgesRemoval(OxaImage* pYInOut, OxaImage* pUVInOut, OxaBuffer* pFlag, OxaBuffer* pWeights,
                                     bool drawBlocks) override;
};

class DeblockingDetectBlocksCPU : public OxaExecutionUnitImpl_T<DeblockingDetectBlocks> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult DetectBlocks(OxaImage* pYIn, OxaBuffer* pFlagV, OxaBuffer* pFlagH, OxaBuffer* pWeightsV,
                           OxaBuffer* pWeightsH, oxa_int32 strength) override;
};

class DeblockingProcessWeightMapCPU : public OxaExecutionUnitImpl_T<DeblockingProcessWeightMap> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult ProcessWeightMap(OxaBuffer* pWeightsVIn, OxaBuffer* pWeightsHIn, OxaBuffer* pWeightsVOut,
                               OxaBuffer* pWeightsHOut, oxa_uint32 blockMapWidth, oxa_uint32 blockMapHeight) override;
};

class DeblockingVerticalEdgesRemovalCPU : public OxaExecutionUnitImpl_T<DeblockingVerticalEdgesRemoval> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult VerticalEdgesRemoval(OxaImage* pYInOut, OxaImage* pUVInOut, OxaBuffer* pFlag, OxaBuffer* pWeights,
                                   bool drawBlocks) override;
};

class DeblockingHorizontalEdgesRemovalCPU : public OxaExecutionUnitImpl_T<DeblockingHorizontalEdgesRemoval> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult HorizontalEdgesRemoval(OxaImage* pYInOut, OxaImage* pUVInOut, OxaBuffer* pFlag, OxaBuffer* pWeights,
                                     bool drawBlocks) override;
};

}  // namespace oxa
