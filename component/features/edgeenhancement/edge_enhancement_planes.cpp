/*
 * Validates the two luma planes before an enhancement and traces a refusal under the caller's file
 * and facility. The null test comes first because the size tests call into both images.
 */
#include "features/edgeenhancement/edge_enhancement_units.h"
#include "oxa/trace.h"

namespace oxa {

OxaResult CheckEnhancePlanes(OxaImage* pInputPlaneY, OxaImage* pOutputPlaneY, const wchar_t* file,
                             const wchar_t* facility) {
    if (!pInputPlaneY || !pOutputPlaneY) {
        OxaTraceCondition(file, __LINE__, facility, L"pInputPlaneY != 0 && pOutputPlaneY != 0");
        return OxaResult::InvalidPointer;
    }
    // Each output pixel depends on its input neighbours, so writing into the input would feed
    // already sharpened pixels into later ones.
    if (pInputPlaneY->GetWidth() != pOutputPlaneY->GetWidth() ||
        pInputPlaneY->GetHeight() != pOutputPlaneY->GetHeight() ||
        pInputPlaneY->GetPixelSize() != pOutputPlaneY->GetPixelSize() || pInputPlaneY == pOutputPlaneY) {
        OxaTraceCondition(file, __LINE__, facility,
                          L"pInputPlaneY != pOutputPlaneY && pInputPlaneY->GetWidth() == pOutputPlaneY->GetWidth() && "
                          L"pInputPlaneY->GetHeight() == pOutputPlaneY->GetHeight()");
        return OxaResult::InvalidArgument;
    }
    return OxaResult::Ok;
}

}  // namespace oxa
