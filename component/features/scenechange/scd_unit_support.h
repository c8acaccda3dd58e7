// What the scene-change units share: argument checks, the region grid and the
// launch; a failure is traced in the failed-condition form at (file, facility).
#pragma once

#include "oxa/buffer.h"
#include "oxa/image.h"
#include "oxa/kernel.h"

namespace oxa {

// Region size of the histograms: texels (4 pixels) across, rows down.
struct ScdRegionSize {
    oxa_int32 widthDiv, heightDiv;
};
ScdRegionSize ScdRegionSizeOf(OxaImage* image, oxa_int32 numHistogramsDim);

// Ok, 12 for a missing argument, 2 for a dimension under 1 or a short buffer.
OxaResult ScdCheckHistogramArgs(OxaImage* pInImage, OxaBuffer* pOutHists, oxa_int32 numHistogramsDim,
                                const wchar_t* file, const wchar_t* facility);
OxaResult ScdCheckDivergenceArgs(OxaBuffer* pCurrentHistograms, OxaBuffer* pPreviousHistograms,
                                 OxaBuffer* pSceneChangeValues, OxaBuffer* pSceneChangeValuesPrev,
                                 OxaBuffer* pFinalValueAndCounter, const wchar_t* file, const wchar_t* facility);

// Enqueues the kernel over the 3-dimensional grid; a failure is traced as
// "err == OxaResult::Ok" and returned.
OxaResult ScdExecute(OxaKernel* pKernel, const qor_size global[3], const qor_size local[3], const wchar_t* file,
                     const wchar_t* facility);

}  // namespace oxa
