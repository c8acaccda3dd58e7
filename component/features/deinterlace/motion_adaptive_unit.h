// The shape of the motion-adaptive units (MA2 luma and chroma, CAF7 luma):
// one operation on one plane, the CL launch and the CPU loop they share.
#pragma once

#include "oxa/cpu/matrix2d_accessor.h"
#include "oxa/device.h"
#include "oxa/execution_unit.h"
#include "oxa/image.h"

namespace oxa {

struct MotionAdaptivePlanes {
    OxaImage* out;
    OxaImage* prev;
    OxaImage* curr;
    OxaImage* next;
    OxaImage* map;
    OxaImage* tmp;
};

class MotionAdaptiveUnit : public OxaExecutionUnit {
public:
    // pOutFrame: the full-height output plane; the fields: field planes;
    // pMotionMap: map 0 of the plane's pair, pTmpMotionMap: map 1. isOdd 1 puts
    // the current field on the odd output rows.
    virtual OxaResult Execute(OxaImage* pOutFrame, OxaImage* pPrevField, OxaImage* pCurrField, OxaImage* pNextField,
                              OxaImage* pMotionMap, OxaImage* pTmpMotionMap, oxa_int32 isOdd) = 0;
    // A field's two planes: this unit on luma, then chroma on chromaPlanes; the CL luma units make
    // both in one launch when chroma rides on it (their kernels take MA2 chroma's too). The first
    // failure is returned.
    virtual OxaResult ExecuteFrame(const MotionAdaptivePlanes& luma, MotionAdaptiveUnit* chroma,
                                   const MotionAdaptivePlanes& chromaPlanes, oxa_int32 isOdd);
    // True for MA2's CL chroma unit, whose plane a CL luma unit's launch can make.
    virtual bool RidesOnLumaLaunch() const { return false; }
};

// Where an implementation traces.
struct MotionAdaptiveTrace {
    const wchar_t* facility;
    const wchar_t* file;
};

// The chroma plane of a luma kernel's launch: null planes for none.
struct MotionAdaptiveChroma {
    const MotionAdaptivePlanes* planes;
    oxa_int32 spanBytes;
};

// The kernel of id over the planes: arguments 0 .. 10 (deinterlace_motion_adaptive.cl
// lists them), a work item per span of spanBytes bytes of a field row (the
// kernel's span) in groups of 16 x 4; the new motion goes to the missing rows of tmp and of map,
// which leaves map as a copy of tmp into it would. A luma kernel, given chroma,
// takes the chroma plane as well in the same launch (arguments 11 .. 20, its
// work items in the rows after the luma rows). kernelCall is the traced
// text of a missing kernel. 2 (traced) when the planes do not fit; 1 when map
// is wider or taller than tmp; nothing is launched then.
OxaResult MotionAdaptiveLaunch(OxaDevice* device, oxa_uint64 kernelId, const wchar_t* kernelCall,
                               const MotionAdaptiveTrace& trace, const MotionAdaptivePlanes& planes, oxa_int32 isOdd,
                               oxa_int32 spanBytes, const MotionAdaptiveChroma* chroma = nullptr);

// The CL luma units (unit U): Execute and ExecuteFrame as launches of one
// kernel (Launch) that takes MA2 chroma's plane too, null for none.
template <class U>
class MotionAdaptiveLumaCL : public OxaExecutionUnitImpl_T<U> {
public:
    using OxaExecutionUnitImpl_T<U>::OxaExecutionUnitImpl_T;
    OxaResult Execute(OxaImage* pOutFrame, OxaImage* pPrevField, OxaImage* pCurrField, OxaImage* pNextField,
                      OxaImage* pMotionMap, OxaImage* pTmpMotionMap, oxa_int32 isOdd) override {
        return Launch({pOutFrame, pPrevField, pCurrField, pNextField, pMotionMap, pTmpMotionMap}, nullptr, isOdd);
    }
    OxaResult ExecuteFrame(const MotionAdaptivePlanes& luma, MotionAdaptiveUnit* chroma,
                           const MotionAdaptivePlanes& chromaPlanes, oxa_int32 isOdd) override {
        if (!chroma || !chroma->RidesOnLumaLaunch())
            return MotionAdaptiveUnit::ExecuteFrame(luma, chroma, chromaPlanes, isOdd);
        return Launch(luma, &chromaPlanes, isOdd);
    }

protected:
    virtual OxaResult Launch(const MotionAdaptivePlanes& luma, const MotionAdaptivePlanes* chroma,
                             oxa_int32 isOdd) = 0;
};

// What the maths of one byte sees: byte column x of the output row; the rows
// of the current field (clamped to its h rows): A = r, B next to the missing
// row, C beyond A and D beyond B, away from the missing row; the values of
// rows A and B at x (a, b), of prev and next at (r, x), and of the map: m2 at the
// missing row, m1 at the current field's row, m1Other at B's row.
struct MotionAdaptiveSite {
    const OxaMatrix2DAccessor<const oxa_uint8, AddressClamp>& curr;
    oxa_int32 x;
    oxa_int32 rowA;
    oxa_int32 rowB;
    oxa_int32 rowC;
    oxa_int32 rowD;
    float a;
    float b;
    float prev;
    float next;
    float m1;
    float m1Other;
    float m2;

    // The current field's byte at (col, row) as a value, clamped to the row.
    float Curr(oxa_int32 col, oxa_int32 row) const { return curr(col, row) / 255.0f; }
};

// out0 for the missing row, out1 for the current field's row, out2 the new motion.
struct MotionAdaptiveValues {
    float out0;
    float out1;
    float out2;
};

using MotionAdaptiveMaths = MotionAdaptiveValues (*)(const MotionAdaptiveSite& site);

// The CPU twin of MotionAdaptiveLaunch: maths on every byte of every field
// row, out2 written straight into map.
OxaResult MotionAdaptiveRunCPU(const MotionAdaptiveTrace& trace, const MotionAdaptivePlanes& planes, oxa_int32 isOdd,
                               MotionAdaptiveMaths maths);

// The byte written for v: v reduced to half precision by truncation (0 below
// 2^-14, else the 13 low mantissa bits cleared), then the integer part of
// 255 v + 0.5 limited to 0..255.
oxa_uint8 MotionAdaptiveCode(float v);

}  // namespace oxa
