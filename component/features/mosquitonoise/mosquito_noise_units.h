// The mosquito-noise classification and removal units, each with a CL
// implementation (the default) and a CPU twin that gives the same bytes. Maps are byte
// buffers row by row with the strides given (the block map holds f32); the
// strength record is an MnrStrengthInfo.
#pragma once

#include "oxa/buffer.h"
#include "oxa/execution_unit.h"
#include "oxa/image.h"

namespace oxa {

// Block classification thresholds, in the record's order.
struct MnrClassifyThresholds {
    // An edge value strictly above this counts as strong; one equal to it does not.
    oxa_float detailThresh;
    // An edge value strictly below this counts as flat. The CL launch passes this field before
    // detailThresh, the reverse of the order here.
    oxa_float flatThresh;
    // This and the next field are pixel counts within one complete 8 x 8 block, so they are
    // compared with sums of at most 64.
    oxa_int32 edgeCountThreshold;
    oxa_int32 textureCountThreshold;
    // The last four fields do not touch the kind of a single block: they go into the factor worked
    // out once a frame from the block counts.
    oxa_float mosquitoToTextureThreshold;
    oxa_float mosquitoToTextureDev;
    oxa_float edgedBlocksCountThreshold;
    oxa_float edgedBlocksCountDev;
};

// State that outlives a frame, shared by the host, the block classification and the gain map unit.
// The field order is a contract: the CL units clear the four words from textureBlocks to reserved
// by byte offset (4 to 19), so a field moved into or out of that range would be wiped or left
// standing.
struct MnrStrengthInfo {
    oxa_float adaptiveStrength;
    oxa_uint32 textureBlocks;
    oxa_uint32 edgedBlocks;
    oxa_uint32 mosquitoBlocks;
    oxa_uint32 reserved;
    // Slot of history that the next classified frame overwrites; it runs 0, 1, 2, 3 and back to 0.
    oxa_uint32 historyIndex;
    // Factors of the last four classified frames, from which adaptiveStrength is worked out anew
    // each time. A strength changed by MnrAdjustStrength is not stored here, so it does not carry
    // into the next classification.
    oxa_float history[4];
};
// Six words and four history floats, 10 x 4 bytes. The kernels see the same bytes, so the host
// structure must have no padding and no extra field.
static_assert(sizeof(MnrStrengthInfo) == 40, "the record is 40 bytes");

// The history starts at 0.5 as well, because the mean takes in the slots that no frame has filled
// yet: until four frames are classified, the seeds still weigh in the result.
inline MnrStrengthInfo MnrInitialStrengthInfo() { return {0.5f, 0, 0, 0, 0, 0, {0.5f, 0.5f, 0.5f, 0.5f}}; }

// First stage. Its edge map feeds the block classification and the gain map, its flag map feeds
// the sector classification, so it has to run before the other classification units of the frame.
class MNPixelClassify : public OxaExecutionUnit {
public:
    // The implementations inherit this static name, so it tells which unit is meant, not whether
    // the CL or the CPU one is running.
    static const wchar_t* UnitName() { return L"MNPixelClassify"; }
    // Edge map: the detail of every pixel; flag map: the flags of every 2 x 2
    // cell, (H + 1) / 2 rows.
    virtual OxaResult PixelClassify(OxaImage* src, oxa_int32 offsetX, oxa_int32 offsetY, OxaBuffer* edgeMap,
                                    oxa_int32 edgeStride, OxaBuffer* flagMap, oxa_int32 flagStride,
                                    oxa_int32 absFlatThres, oxa_int32 highDetailThres, oxa_int32 midDetailThres,
                                    oxa_int32 width, oxa_int32 height) = 0;
};

// Takes the edge map in 8 x 8 blocks. blockStride counts floats, not bytes, unlike the byte
// strides of the other maps. The record is read as well as written, since its history must survive
// from one frame to the next.
class MNBlockClassify : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"MNBlockClassify"; }
    // Block map and the record's counters and adaptive strength.
    virtual OxaResult BlockClassify(OxaBuffer* edgeMap, OxaBuffer* blockMap, oxa_int32 width, oxa_int32 height,
                                    oxa_int32 edgeStride, oxa_int32 blockStride,
                                    const MnrClassifyThresholds* thresholds, OxaBuffer* strengthInfo) = 0;
};

// Works on cells of 2 x 2 pixels, so w2 and h2 are cell counts. A flag byte carries two numbers, a
// flat part in the low four bits and an edge part in the high four; the level comes from finding
// flat cells on one side and edges on another.
class MNSectorClassify : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"MNSectorClassify"; }
    // Mosquito map: the level 0 .. 3 of every cell of h2 rows of w2 cells
    // rounded up to a word (cells past w2 see the flag map's last words).
    virtual OxaResult SectorClassify(OxaBuffer* flagMap, OxaBuffer* mosqMap, oxa_int32 w2, oxa_int32 h2,
                                     oxa_int32 shift, oxa_int32 flagStride, oxa_int32 mosqStride,
                                     oxa_int32 edgeness, oxa_int32 flat1, oxa_int32 flat2, oxa_int32 flat3) = 0;
};

// Joins the three earlier results into one byte a pixel: 150, for example, is class 2 with gain
// 22, as 2 x 64 + 22. It needs the block map and the adaptive strength of the same frame, and
// because it clears the counters, MnrAdjustStrength has to come between BlockClassify and this
// call.
class MNMaximum : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"MNMaximum"; }
    // Gain map: class x 64 + gain of every pixel of the rows, the width
    // rounded up to a word; the record's counters are cleared after.
    virtual OxaResult Maximum(OxaBuffer* edgeMap, OxaBuffer* mosqMap, OxaBuffer* gainMap, oxa_int32 width,
                              oxa_int32 height, oxa_int32 edgeStride, oxa_int32 mosqStride, oxa_int32 gainStride,
                              oxa_int32 highDetailThres, OxaBuffer* blockMap, oxa_int32 blockStride,
                              OxaBuffer* strengthInfo) = 0;
};

// Both removal passes: input and output are two images; the offsets are 0.
class MNRemove : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"MNRemove"; }
    // Weighs the 5 x 5 neighbourhood in one step, with the eight nearest pixels and the sixteen
    // outer ones summed apart. lutOffset, counted in floats, is where the table's three weights
    // per class begin; the range weights lie at its start.
    virtual OxaResult BilateralRemove(OxaImage* input, OxaBuffer* gainMap, oxa_int32 mapOffset, OxaBuffer* lut,
                                      OxaImage* output, oxa_int32 outputOffset, oxa_int32 width, oxa_int32 height,
                                      oxa_int32 gainStride, oxa_int32 outputPitch, oxa_float gain,
                                      oxa_int32 lutOffset, bool drawGain, oxa_int32 offsetX, oxa_int32 offsetY) = 0;
    // Takes the same arguments as BilateralRemove but filters five pixels down the column and then
    // five along the row, which costs fewer reads per pixel. The two passes scale their range
    // differences differently, so their results are not interchangeable.
    virtual OxaResult SeparateRemove(OxaImage* input, OxaBuffer* gainMap, oxa_int32 mapOffset, OxaBuffer* lut,
                                     OxaImage* output, oxa_int32 outputOffset, oxa_int32 width, oxa_int32 height,
                                     oxa_int32 gainStride, oxa_int32 outputPitch, oxa_float gain,
                                     oxa_int32 lutOffset, bool drawGain, oxa_int32 offsetX, oxa_int32 offsetY) = 0;
};

// Keeps no state between calls beyond the device and the kernel's ID. The kernel itself is asked
// for at each call, so the device must outlive the unit.
class MNPixelClassifyCL : public MNPixelClassify {
public:
    MNPixelClassifyCL(OxaDevice* device, OxaExecutionUnitContext);
    OxaResult PixelClassify(OxaImage* src, oxa_int32 offsetX, oxa_int32 offsetY, OxaBuffer* edgeMap,
                            oxa_int32 edgeStride, OxaBuffer* flagMap, oxa_int32 flagStride, oxa_int32 absFlatThres,
                            oxa_int32 highDetailThres, oxa_int32 midDetailThres, oxa_int32 width,
                            oxa_int32 height) override;

private:
    OxaDevice* m_pDevice;
    // Set once in the constructor and used as the lookup key at each launch.
    oxa_uint64 m_KernelIdMNPixelClassify;
};

// Queues a clearing of the record's counters and then the launch; the results are in the record
// only once the queue has run both.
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

// Passes shift on to its kernel, an argument the CPU twin leaves unnamed.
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

// Queues the launch first and the clearing of the counters second, the reverse of the block
// classification.
class MNMaximumCL : public MNMaximum {
public:
    MNMaximumCL(OxaDevice* device, OxaExecutionUnitContext);
    OxaResult Maximum(OxaBuffer* edgeMap, OxaBuffer* mosqMap, OxaBuffer* gainMap, oxa_int32 width, oxa_int32 height,
                      oxa_int32 edgeStride, oxa_int32 mosqStride, oxa_int32 gainStride, oxa_int32 highDetailThres,
                      OxaBuffer* blockMap, oxa_int32 blockStride, OxaBuffer* strengthInfo) override;

private:
    OxaDevice* m_pDevice;
    oxa_uint64 m_KernelIdMNMaximum;
};

// Has no kernel ID member, unlike the other CL units: its two passes use different kernels, and
// each hands its own ID to Launch.
class MNRemoveCL : public MNRemove {
public:
    MNRemoveCL(OxaDevice* device, OxaExecutionUnitContext);
    OxaResult BilateralRemove(OxaImage* input, OxaBuffer* gainMap, oxa_int32 mapOffset, OxaBuffer* lut,
                              OxaImage* output, oxa_int32 outputOffset, oxa_int32 width, oxa_int32 height,
                              oxa_int32 gainStride, oxa_int32 outputPitch, oxa_float gain, oxa_int32 lutOffset,
                              bool drawGain, oxa_int32 offsetX, oxa_int32 offsetY) override;
    OxaResult SeparateRemove(OxaImage* input, OxaBuffer* gainMap, oxa_int32 mapOffset, OxaBuffer* lut,
                             OxaImage* output, oxa_int32 outputOffset, oxa_int32 width, oxa_int32 height,
                             oxa_int32 gainStride, oxa_int32 outputPitch, oxa_float gain, oxa_int32 lutOffset,
                             bool drawGain, oxa_int32 offsetX, oxa_int32 offsetY) override;

private:
    // Either pass through the kernel of kernelId.
    OxaResult Launch(oxa_uint64 kernelId, OxaImage* input, OxaBuffer* gainMap, oxa_int32 mapOffset, OxaBuffer* lut,
                     OxaImage* output, oxa_int32 outputOffset, oxa_int32 width, oxa_int32 height,
                     oxa_int32 gainStride, oxa_int32 outputPitch, oxa_float gain, oxa_int32 lutOffset, bool drawGain,
                     oxa_int32 offsetX, oxa_int32 offsetY);

    // A plain pointer that is stored and never released here.
    OxaDevice* m_pDevice;
};

// Has no members of its own and takes over the base's constructors; what it needs for a call is
// locked and unlocked within that call.
class MNPixelClassifyCPU : public OxaExecutionUnitImpl_T<MNPixelClassify> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult PixelClassify(OxaImage* src, oxa_int32 offsetX, oxa_int32 offsetY, OxaBuffer* edgeMap,
                            oxa_int32 edgeStride, OxaBuffer* flagMap, oxa_int32 flagStride, oxa_int32 absFlatThres,
                            oxa_int32 highDetailThres, oxa_int32 midDetailThres, oxa_int32 width,
                            oxa_int32 height) override;
};

// Counts into local variables and overwrites the record's counters, so it does not depend on an
// earlier clearing.
class MNBlockClassifyCPU : public OxaExecutionUnitImpl_T<MNBlockClassify> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult BlockClassify(OxaBuffer* edgeMap, OxaBuffer* blockMap, oxa_int32 width, oxa_int32 height,
                            oxa_int32 edgeStride, oxa_int32 blockStride, const MnrClassifyThresholds* thresholds,
                            OxaBuffer* strengthInfo) override;
};

// Visits 224 neighbours for each cell, by far the widest search among the CPU classifiers.
class MNSectorClassifyCPU : public OxaExecutionUnitImpl_T<MNSectorClassify> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult SectorClassify(OxaBuffer* flagMap, OxaBuffer* mosqMap, oxa_int32 w2, oxa_int32 h2, oxa_int32 shift,
                             oxa_int32 flagStride, oxa_int32 mosqStride, oxa_int32 edgeness, oxa_int32 flat1,
                             oxa_int32 flat2, oxa_int32 flat3) override;
};

// Splits its two maximum searches into a column step and a row step, with one row of scratch bytes
// for each.
class MNMaximumCPU : public OxaExecutionUnitImpl_T<MNMaximum> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult Maximum(OxaBuffer* edgeMap, OxaBuffer* mosqMap, OxaBuffer* gainMap, oxa_int32 width, oxa_int32 height,
                      oxa_int32 edgeStride, oxa_int32 mosqStride, oxa_int32 gainStride, oxa_int32 highDetailThres,
                      OxaBuffer* blockMap, oxa_int32 blockStride, OxaBuffer* strengthInfo) override;
};

// Both passes go through one shared routine that checks, locks and unlocks, and differ in the flag
// they give it.
class MNRemoveCPU : public OxaExecutionUnitImpl_T<MNRemove> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult BilateralRemove(OxaImage* input, OxaBuffer* gainMap, oxa_int32 mapOffset, OxaBuffer* lut,
                              OxaImage* output, oxa_int32 outputOffset, oxa_int32 width, oxa_int32 height,
                              oxa_int32 gainStride, oxa_int32 outputPitch, oxa_float gain, oxa_int32 lutOffset,
                              bool drawGain, oxa_int32 offsetX, oxa_int32 offsetY) override;
    OxaResult SeparateRemove(OxaImage* input, OxaBuffer* gainMap, oxa_int32 mapOffset, OxaBuffer* lut,
                             OxaImage* output, oxa_int32 outputOffset, oxa_int32 width, oxa_int32 height,
                             oxa_int32 gainStride, oxa_int32 outputPitch, oxa_float gain, oxa_int32 lutOffset,
                             bool drawGain, oxa_int32 offsetX, oxa_int32 offsetY) override;
};

}  // namespace oxa
