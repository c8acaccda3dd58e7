/*
 * Guards the motion-estimation units before a launch: each check traces the condition that failed
 * under the caller's file name and facility and hands back a result code instead of throwing. A
 * missing object gives Fail, while a present one of the wrong shape or size gives InvalidArgument.
 * The search's own check is built from the smaller ones, which test for null before they read a
 * size. The remaining helpers bind pictures and launch kernels, with a failed launch reported in
 * the same way.
 */
#include "features/motionestimation/me_unit_support.h"

#include "oxa/trace.h"

namespace oxa {

namespace {

// Both images must be non-null. Pitch counts as well as size, so two fields of equal width but
// different row strides do not match.
bool SameField(OxaImage* a, OxaImage* b) {
    return a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight() && a->GetPitch() == b->GetPitch() &&
           a->GetPixelSize() == b->GetPixelSize();
}

}  // namespace

OxaResult MECheckField(const wchar_t* file, const wchar_t* facility, OxaImage* vectors, OxaImage* addInfo) {
    if (!vectors || !addInfo) {
        OxaTraceCondition(file, __LINE__, facility, L"pVectors != 0 && pAddInfo != 0");
        return OxaResult::Fail;
    }
    // Comparing addInfo with vectors also proves its 4-byte texels, because SameField includes the
    // pixel size.
    if (vectors->GetPixelSize() != 4 || !SameField(vectors, addInfo)) {
        OxaTraceCondition(file, __LINE__, facility,
                          L"pVectors and pAddInfo are 4-byte fields of one size and pitch");
        return OxaResult::InvalidArgument;
    }
    return OxaResult::Ok;
}

OxaResult MECheckSameFields(const wchar_t* file, const wchar_t* facility, OxaImage* a, OxaImage* b) {
    if (!SameField(a, b)) {
        OxaTraceCondition(file, __LINE__, facility, L"the fields have one size and pitch");
        return OxaResult::InvalidArgument;
    }
    return OxaResult::Ok;
}

OxaResult MECheckPictures(const wchar_t* file, const wchar_t* facility, OxaImage* first, OxaImage* second) {
    if (!first || !second) {
        OxaTraceCondition(file, __LINE__, facility, L"firstImage != 0 && secondImage != 0");
        return OxaResult::Fail;
    }
    if (first->GetPixelSize() != 1 || second->GetPixelSize() != 1 || first->GetWidth() != second->GetWidth() ||
        first->GetHeight() != second->GetHeight()) {
        OxaTraceCondition(file, __LINE__, facility, L"firstImage and secondImage are 8-bit pictures of one size");
        return OxaResult::InvalidArgument;
    }
    return OxaResult::Ok;
}

OxaResult MECheckBuffers(const wchar_t* file, const wchar_t* facility, std::initializer_list<OxaBuffer*> buffers,
                         qor_size bytes) {
    // The first bad buffer ends the loop, so later ones are neither tested nor traced. An empty
    // list passes.
    for (OxaBuffer* buffer : buffers) {
        if (!buffer) {
            OxaTraceNull(file, __LINE__, facility, L"pBuffer");
            return OxaResult::Fail;
        }
        if (buffer->GetSize() < bytes) {
            OxaTraceCondition(file, __LINE__, facility, L"pBuffer->GetSize() >= size");
            return OxaResult::InvalidArgument;
        }
    }
    return OxaResult::Ok;
}

OxaResult MESearchCheckArguments(const wchar_t* file, const wchar_t* facility, OxaImage* first, OxaImage* second,
                                 OxaImage* vectors, OxaBuffer* globalCoeffs, OxaImage* historyVectors,
                                 OxaImage* addInfo, OxaBuffer* sceneChange) {
    // Tested here because MECheckSameFields at the end reads both its fields without a null test;
    // MECheckField has covered vectors by then.
    if (!historyVectors) {
        OxaTraceNull(file, __LINE__, facility, L"historyVectors");
        return OxaResult::Fail;
    }
    // The list is built before the loop starts, so the three checks run even if the first fails.
    // Several failures can be traced, but the first in this order is returned. Eight bytes hold
    // the two floats of globalCoeffs.
    for (const OxaResult r : {MECheckPictures(file, facility, first, second),
                              MECheckField(file, facility, vectors, addInfo),
                              MECheckBuffers(file, facility, {globalCoeffs, sceneChange}, 8)})
        if (r != OxaResult::Ok) return r;
    return MECheckSameFields(file, facility, vectors, historyVectors);
}

OxaResult MESetPictureArg(OxaKernel* pKernel, oxa_uint32 index, OxaImage* picture, const OxaInOut& inOut) {
    return pKernel->SetArgImageAs(index, picture, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, inOut);
}

OxaResult MEExecute(OxaKernel* pKernel, const qor_size global[3], const qor_size local[3], const wchar_t* file,
                    const wchar_t* facility) {
    // An empty range counts as done: nothing is launched and nothing traced.
    if (global[0] == 0 || global[1] == 0 || global[2] == 0) return OxaResult::Ok;
    const OxaResult err = pKernel->Execute(3, nullptr, global, local);
    if (err != OxaResult::Ok) OxaTraceCondition(file, __LINE__, facility, L"err == OxaResult::Ok");
    return err;
}

}  // namespace oxa
