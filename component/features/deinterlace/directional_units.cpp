/*
 * Supplies the default whole-frame step of the temporal units: luma goes through the virtual
 * TemporalProcessing, then chroma through a separate unit that the caller passes in.
 */
#include "features/deinterlace/directional_units.h"

namespace oxa {

OxaResult TemporalProcessingUnit::TemporalFrame(OxaImage* pPlaneOut, OxaImage* pSpatialIn, OxaBuffer* pMotionMap,
                                                OxaImage* pPastDiff, OxaImage* pFutrDiff, OxaBuffer* pPullDownData,
                                                OxaImage* pCurrField, OxaImage* pPrevField1, OxaImage* pPrevField2,
                                                OxaImage* pNextField1, OxaImage* pNextField2, oxa_int32 mode,
                                                TemporalChromaProcessingUnit* chroma,
                                                const DirChromaPlanes& chromaPlanes) {
    const OxaResult luma = TemporalProcessing(pPlaneOut, pSpatialIn, pMotionMap, pPastDiff, pFutrDiff, pPullDownData,
                                              pCurrField, pPrevField1, pPrevField2, pNextField1, pNextField2, mode);
    if (luma != OxaResult::Ok) return luma;
    // The null test comes after the luma call, so InvalidPointer here means the luma step has
    // already succeeded.
    if (!chroma) return OxaResult::InvalidPointer;
    // The mask drops the pull-down type: mode 5 is type 2 with top0bot1 1, and chroma receives
    // just the 1.
    return chroma->TemporalChromaProcessing(chromaPlanes.out, chromaPlanes.motionMap, chromaPlanes.curr,
                                            chromaPlanes.prev, chromaPlanes.next, mode & 1);
}

}  // namespace oxa
