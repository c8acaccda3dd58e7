/*
 * Validates the arguments of the block search before anything is bound or locked, for both the GPU
 * and the CPU version. The caller passes its own file and facility names, so a failed condition is
 * traced under the unit that was called. Null pointers give Fail, and wrong formats or sizes give
 * InvalidArgument.
 */
#include "features/motionestimation/me_search_units.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

bool SameField(OxaImage* a, OxaImage* b) {
    return a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight() && a->GetPitch() == b->GetPitch() &&
           a->GetPixelSize() == b->GetPixelSize();
}

}  // namespace

OxaResult MESearchCheckArguments(const wchar_t* file, const wchar_t* facility, OxaImage* first, OxaImage* second,
                                 OxaImage* vectors, OxaBuffer* globalCoeffs, OxaImage* historyVectors,
                                 OxaImage* addInfo, OxaBuffer* sceneChange) {
    // Has to come first, since the later tests call methods on these pointers.
    if (!first || !second || !vectors || !globalCoeffs || !historyVectors || !addInfo || !sceneChange) {
        OxaTraceCondition(file, __LINE__, facility,
                          L"first != 0 && second != 0 && vectors != 0 && globalCoeffs != 0 && historyVectors != 0 "
                          L"&& addInfo != 0 && sceneChange != 0");
        return OxaResult::Fail;
    }
    // The two pitches may differ, as each picture is bound or read with its own.
    if (first->GetPixelSize() != 1 || second->GetPixelSize() != 1 || first->GetWidth() != second->GetWidth() ||
        first->GetHeight() != second->GetHeight()) {
        OxaTraceCondition(file, __LINE__, facility,
                          L"first and second are 8-bit pictures of the same size");
        return OxaResult::InvalidArgument;
    }
    // The element size is tested on vectors alone; SameField carries it over to the other two. The
    // pitches must match because both searches use the pitch of vectors for all three fields.
    if (vectors->GetPixelSize() != 4 || !SameField(vectors, historyVectors) || !SameField(vectors, addInfo)) {
        OxaTraceCondition(file, __LINE__, facility,
                          L"historyVectors and addInfo are 4-byte fields of the size and pitch of vectors");
        return OxaResult::InvalidArgument;
    }
    // Eight bytes are two 4-byte values: two floats in globalCoeffs, a float and a flag word in
    // sceneChange.
    if (globalCoeffs->GetSize() < 8 || sceneChange->GetSize() < 8) {
        OxaTraceCondition(file, __LINE__, facility, L"globalCoeffs->GetSize() >= 8 && sceneChange->GetSize() >= 8");
        return OxaResult::InvalidArgument;
    }
    return OxaResult::Ok;
}

}  // namespace oxa
