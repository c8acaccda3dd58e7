// Argument checks and launches of the motion-estimation units, each failure traced.
#pragma once

#include "oxa/buffer.h"
#include "oxa/image.h"
#include "oxa/kernel.h"

namespace oxa {

// Vector and companion images of one field: both present (else Fail), of one
// size and pitch with 4-byte texels (else InvalidArgument).
OxaResult MECheckField(const wchar_t* file, const wchar_t* facility, OxaImage* vectors, OxaImage* addInfo);
// Two present fields of one size and pitch, else InvalidArgument.
OxaResult MECheckSameFields(const wchar_t* file, const wchar_t* facility, OxaImage* a, OxaImage* b);
// Present pictures (else Fail), 8-bit and of one size (else InvalidArgument).
OxaResult MECheckPictures(const wchar_t* file, const wchar_t* facility, OxaImage* first, OxaImage* second);
// Present buffers (else Fail) of at least bytes bytes each (else InvalidArgument).
OxaResult MECheckBuffers(const wchar_t* file, const wchar_t* facility, std::initializer_list<OxaBuffer*> buffers,
                         qor_size bytes);

// The search's arguments: the checks above, and historyVectors like vectors.
OxaResult MESearchCheckArguments(const wchar_t* file, const wchar_t* facility, OxaImage* first, OxaImage* second,
                                 OxaImage* vectors, OxaBuffer* globalCoeffs, OxaImage* historyVectors,
                                 OxaImage* addInfo, OxaBuffer* sceneChange);

// Binds an 8-bit picture as its R/UnsignedInt32 view (four pixels per texel).
OxaResult MESetPictureArg(OxaKernel* pKernel, oxa_uint32 index, OxaImage* picture, const OxaInOut& inOut);

// Executes pKernel over global (each a multiple of local) in three dimensions;
// a failure is traced "err == OxaResult::Ok" and returned.
OxaResult MEExecute(OxaKernel* pKernel, const qor_size global[3], const qor_size local[3], const wchar_t* file,
                    const wchar_t* facility);

}  // namespace oxa
