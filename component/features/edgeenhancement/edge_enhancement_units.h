// The unit "EdgeEnhancement": sharpening of a luma plane, as a kernel and on the host.
#pragma once

#include "oxa/execution_unit.h"
#include "oxa/image.h"

namespace oxa {

class EdgeEnhancement : public OxaExecutionUnit {
public:
    static const wchar_t* UnitName() { return L"EdgeEnhancement"; }
    // Writes the enhanced input into the output, another image of the same
    // size; strength is the gain Ge (0 .. 1).
    virtual OxaResult Enhance(OxaImage* pInputPlaneY, OxaImage* pOutputPlaneY, oxa_float strength) = 0;
};

class EdgeEnhancementCL : public OxaExecutionUnitImpl_T<EdgeEnhancement> {
public:
    EdgeEnhancementCL(OxaDevice* device, OxaExecutionUnitContext context);
    OxaResult Enhance(OxaImage* pInputPlaneY, OxaImage* pOutputPlaneY, oxa_float strength) override;

private:
    oxa_uint64 m_KernelIdEdgeEnhancement;
};

class EdgeEnhancementCPU : public OxaExecutionUnitImpl_T<EdgeEnhancement> {
public:
    using OxaExecutionUnitImpl_T::OxaExecutionUnitImpl_T;
    OxaResult Enhance(OxaImage* pInputPlaneY, OxaImage* pOutputPlaneY, oxa_float strength) override;
};

// Ok when both planes exist, have one size and are two images; otherwise
// traced as file's facility and 2 (12 for a null one).
OxaResult CheckEnhancePlanes(OxaImage* pInputPlaneY, OxaImage* pOutputPlaneY, const wchar_t* file,
                             const wchar_t* facility);

}  // namespace oxa
