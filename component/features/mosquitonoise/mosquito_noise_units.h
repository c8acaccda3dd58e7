// The mosquito-noise classification units, each with a CL implementation
// (the default) and a CPU twin that gives the same bytes. Maps are byte
// buffers row by row with the strides given (the block map holds f32); the
// strength record is an MnrStrengthInfo.
#pragma once

#include "oxa/buffer.h"
#include "oxa/execution_unit.h"
#include "oxa/image.h"

namespace oxa {

// Block classification thresholds, in the record's order.
struct MnrClassifyThresholds {
    oxa_float detailThresh;
    oxa_float flatThresh;
    oxa_int32 edgeCountThreshold;
    oxa_int32 textureCountThreshold;
    oxa_float mosquitoToTextureThreshold;
    oxa_float mosquitoToTextureDev;
    oxa_float edgedBlocksCountThreshold;
    oxa_float edgedBlocksCountDev;
};

struct MnrStrengthInfo {
    oxa_float adaptiveStrength;
    oxa_uint32 textureBlocks;
    oxa_uint32 edgedBlocks;
    oxa_uint32 mosquitoBlocks;
    oxa_uint32 reserved;
    oxa_uint32 historyIndex;
    oxa_float history[4];
};
static_assert(sizeof(MnrStrengthInfo) == 40, "the record is 40 bytes");

inline MnrStrengthInfo MnrInitialStrengthInfo() { return {0.5f, 0, 0, 0, 0, 0, {0.5f, 0.5f, 0.5f, 0.5f}}; }

class MNPixelClassify : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"MNPixelClassify"; }
    // Edge map: the detail of every pixel; flag map: the flags of every 2 x 2
    // cell, (H + 1) / 2 rows.
    virtual OxaResult PixelClassify(OxaImage* src, oxa_int32 offsetX, oxa_int32 offsetY, OxaBuffer* edgeMap,
                                    oxa_int32 edgeStride, OxaBuffer* flagMap, oxa_int32 flagStride,
                                    oxa_int32 absFlatThres, oxa_int32 highDetailThres, oxa_int32 midDetailThres,
                                    oxa_int32 width, oxa_int32 height) = 0;
};

class MNBlockClassify : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"MNBlockClassify"; }
    // Block map and the record's counters and adaptive strength.
    virtual OxaResult BlockClassify(OxaBuffer* edgeMap, OxaBuffer* blockMap, oxa_int32 width, oxa_int32 height,
                                    oxa_int32 edgeStride, oxa_int32 blockStride,
                                    const MnrClassifyThresholds* thresholds, OxaBuffer* strengthInfo) = 0;
};

class MNSectorClassify : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"MNSectorClassify"; }
    // Mosquito map: the level 0 .. 3 of every cell of h2 rows of w2 cells
    // rounded up to a word (cells past w2 see the flag map's last words).
    virtual OxaResult SectorClassify(OxaBuffer* flagMap, OxaBuffer* mosqMap, oxa_int32 w2, oxa_int32 h2,
                                     oxa_int32 shift, oxa_int32 flagStride, oxa_int32 mosqStride,
                                     oxa_int32 edgeness, oxa_int32 flat1, oxa_int32 flat2, oxa_int32 flat3) = 0;
};

class MNPixelClassifyCL : public MNPixelClassify {
public:
    MNPixelClassifyCL(OxaDevice* device, OxaExecutionUnitContext);
    OxaResult PixelClassify(OxaImage* src, oxa_int32 offsetX, oxa_int32 offsetY, OxaBuffer* edgeMap,
                            oxa_int32 edgeStride, OxaBuffer* flagMap, oxa_int32 flagStride, oxa_int32 absFlatThres,
                            oxa_int32 highDetailThres, oxa_int32 midDetailThres, oxa_int32 width,
                            oxa_int32 height) override;

private:
    OxaDevice* m_pDevice;
    oxa_uint64 m_KernelIdMNPixelClassify;
};

class MNBlockClassifyCL : public MNBlockClassify {
public:
    MNBlockClassifyCL(OxaDevice* device, OxaExecutionUnitContext);
    OxaResult BlockClassify(OxaBuffer* edgeMap, OxaBuffer* blockMap, oxa_int32 width, oxa_int32 height,
                            oxa_int32 edgeStride, oxa_int32 blockStride, const MnrClassifyThresholds* thresholds,
                            OxaBuffer* strengthInfo) override;

private:
    OxaDevice* m_pDevice;
    oxa_uint64 m_KernelIdMNBlockClassify;
};

class MNSectorClassifyCL : public MNSectorClassify {
public:
    MNSectorClassifyCL(OxaDevice* device, OxaExecutionUnitContext);
    OxaResult SectorClassify(OxaBuffer* flagMap, OxaBuffer* mosqMap, oxa_int32 w2, oxa_int32 h2, oxa_int32 shift,
                             oxa_int32 flagStride, oxa_int32 mosqStride, oxa_int32 edgeness, oxa_int32 flat1,
                             oxa_int32 flat2, oxa_int32 flat3) override;

private:
    OxaDevice* m_pDevice;
    oxa_uint64 m_KernelIdMNSectorClassify;
};

class MNPixelClassifyCPU : public OxaExecutionUnitImpl_T<MNPixelClassify> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult PixelClassify(OxaImage* src, oxa_int32 offsetX, oxa_int32 offsetY, OxaBuffer* edgeMap,
                            oxa_int32 edgeStride, OxaBuffer* flagMap, oxa_int32 flagStride, oxa_int32 absFlatThres,
                            oxa_int32 highDetailThres, oxa_int32 midDetailThres, oxa_int32 width,
                            oxa_int32 height) override;
};

class MNBlockClassifyCPU : public OxaExecutionUnitImpl_T<MNBlockClassify> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult BlockClassify(OxaBuffer* edgeMap, OxaBuffer* blockMap, oxa_int32 width, oxa_int32 height,
                            oxa_int32 edgeStride, oxa_int32 blockStride, const MnrClassifyThresholds* thresholds,
                            OxaBuffer* strengthInfo) override;
};

class MNSectorClassifyCPU : public OxaExecutionUnitImpl_T<MNSectorClassify> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult SectorClassify(OxaBuffer* flagMap, OxaBuffer* mosqMap, oxa_int32 w2, oxa_int32 h2, oxa_int32 shift,
                             oxa_int32 flagStride, oxa_int32 mosqStride, oxa_int32 edgeness, oxa_int32 flat1,
                             oxa_int32 flat2, oxa_int32 flat3) override;
};

}  // namespace oxa
