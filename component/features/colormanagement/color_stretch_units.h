// The vibrance table and the apply units of colour management (kernels only).
#pragma once

#include "oxa/buffer.h"
#include "oxa/execution_unit.h"
#include "oxa/image.h"

namespace oxa {

class ColorStretchGenerateLUTUnit : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"ColorStretchGenerateLUTUnit"; }
    // outputLUT (65,536 x {U', V'}) and outputAddLUT (65,536 x {first, second,
    // blend, luma boost}) from the six region records, entry U * 256 + V.
    virtual OxaResult GenerateLUT(OxaBuffer* outputLUT, OxaBuffer* outputAddLUT, OxaBuffer* regions) = 0;
};

class ColorStretchApplyLUTUnit : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"ColorStretchApplyLUTUnit"; }
    // Writes the UV texels startX / 4 .. stopX / 4 - 1 of rows startY .. stopY - 1
    // and the luma under them; the destination rows at the destination's pitches.
    virtual OxaResult ApplyLUT(OxaImage* outUVPlane, OxaImage* outYPlane, OxaBuffer* skinToneLUT,
                               OxaBuffer* colorStretchLUT, OxaBuffer* colorStretchAddLUT, OxaImage* inputUVPlane,
                               OxaImage* inputYPlane, bool skinToneEnable, bool colorStretchEnable,
                               bool blueStretchEnable, oxa_int32 startX, oxa_int32 stopX, oxa_int32 startY,
                               oxa_int32 stopY, OxaBuffer* regions, OxaBuffer* blueStretchRegion) = 0;
};

class ColorStretchGenerateLUTCL : public OxaExecutionUnitImpl_T<ColorStretchGenerateLUTUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult GenerateLUT(OxaBuffer* outputLUT, OxaBuffer* outputAddLUT, OxaBuffer* regions) override;
};

class ColorStretchApplyLUTCL : public OxaExecutionUnitImpl_T<ColorStretchApplyLUTUnit> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult ApplyLUT(OxaImage* outUVPlane, OxaImage* outYPlane, OxaBuffer* skinToneLUT, OxaBuffer* colorStretchLUT,
                       OxaBuffer* colorStretchAddLUT, OxaImage* inputUVPlane, OxaImage* inputYPlane,
                       bool skinToneEnable, bool colorStretchEnable, bool blueStretchEnable, oxa_int32 startX,
                       oxa_int32 stopX, oxa_int32 startY, oxa_int32 stopY, OxaBuffer* regions,
                       OxaBuffer* blueStretchRegion) override;
};

}  // namespace oxa
