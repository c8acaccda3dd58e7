/*
 * Checks the arguments of the detector and works out the area that a set of planes has in common.
 * The two size functions dereference their planes without a test, so null planes must be turned
 * away first.
 */
#include <algorithm>

#include "features/deinterlace/cadence_units.h"
#include "oxa/trace.h"

namespace oxa {

OxaResult CadenceCheckDetectArguments(OxaImage* pPrev, OxaImage* pCurr, OxaImage* pNext, OxaBuffer* pResult,
                                      const wchar_t* file, const wchar_t* facility) {
    if (!pPrev || !pCurr || !pNext || !pResult) {
        OxaTraceCondition(file, __LINE__, facility, L"pPrevField && pCurrField && pNextField && pDetectionResult");
        return OxaResult::InvalidPointer;
    }
    // Four 32-bit counters take 16 bytes; a larger buffer is accepted.
    if (pResult->GetSize() < 4 * sizeof(oxa_uint32)) {
        OxaTraceCondition(file, __LINE__, facility, L"pDetectionResult->GetSize() >= 16");
        return OxaResult::InvalidArgument;
    }
    return OxaResult::Ok;
}

CadenceFieldSize CadenceMeasuredSize(OxaImage* pPrev, OxaImage* pCurr, OxaImage* pNext) {
    return {std::min({pPrev->GetWidth(), pCurr->GetWidth(), pNext->GetWidth()}),
            std::min({pPrev->GetHeight(), pCurr->GetHeight(), pNext->GetHeight()})};
}

// Width is compared in bytes because the pixel sizes may differ. An output of 1080 rows with
// fields of 540 and 539 rows gives 1078; the height can be odd only when pOut sets it.
CadenceFieldSize CadenceWovenSize(OxaImage* pTop, OxaImage* pBottom, OxaImage* pOut) {
    const auto rowBytes = [](OxaImage* image) { return image->GetWidth() * image->GetPixelSize(); };
    return {std::min({rowBytes(pTop), rowBytes(pBottom), rowBytes(pOut)}),
            std::min({pOut->GetHeight(), 2 * pTop->GetHeight(), 2 * pBottom->GetHeight()})};
}

}  // namespace oxa
