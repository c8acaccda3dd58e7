// PyramidScaleKernelGPU: the "PyramidScaleY" and "PyramidScaleUV" kernels.
#include "features/pyramidscaler/pyramid_scaler_kernels.h"
#include "features/pyramidscaler/pyramid_scaler_units.h"
#include "oxa/device.h"
#include "oxa/kernel_lookup.h"
#include "oxa/trace.h"

namespace oxa {

namespace {
const wchar_t kFacility[] = L"PyramidScaleKernelGPU";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/pyramidscaler/pyramidscalekernelgpu";
// Work-group edge in both directions; the global size has to be a multiple of it.
constexpr qor_size kGroup = 16;
}  // namespace

// What tells the two kernels apart.
struct PyramidScaleKernelGPU::Launch {
    oxa_uint64 kernelId;
    // Text traced when the kernel cannot be found.
    const wchar_t* lookup;
    // Bytes per pixel: 1 for luma, 2 for an interleaved UV pair.
    oxa_int32 pixelSize;
    OxaInOut inDirection;
    OxaInOut outDirection;
};

// Rounds the row up to whole 8-byte units and keeps 4 bytes of each, so an output row is always a
// whole number of 32-bit words. A luma width of 1920 gives 240 units and 960 pixels; 100 gives 13
// units and 52 pixels, not 50. A UV width of 50 also has 100 bytes and gives 26 pairs.
oxa_int32 PyramidLevelWidth(oxa_int32 width, oxa_int32 pixelSize) {
    const oxa_int32 words = (width * pixelSize + 7) / 8;
    return words * 4 / pixelSize;
}

// Rounds up, so 135 rows become 68 and a single row stays one instead of vanishing.
oxa_int32 PyramidLevelHeight(oxa_int32 height) { return (height + 1) / 2; }

PyramidScaleKernelGPU::PyramidScaleKernelGPU(OxaDevice* device, OxaExecutionUnitContext context)
    : OxaExecutionUnitImpl_T(device, context),
      m_KernelIdPyramidScaleY(OXA_KERNEL_ID(PyramidScaleY)),
      m_KernelIdPyramidScaleUV(OXA_KERNEL_ID(PyramidScaleUV)) {}

OxaResult PyramidScaleKernelGPU::PyramidScaleY(OxaImage* pInImage, OxaImage* pOutImage) {
    const Launch launch{m_KernelIdPyramidScaleY, L"pKernel = m_pDevice->GetKernel(OXA_KERNEL_ID(PyramidScaleY))", 1,
                        OxaInOut::In, OxaInOut::Out};
    return Scale(launch, pInImage, pOutImage);
}

OxaResult PyramidScaleKernelGPU::PyramidScaleUV(OxaImage* pInImage, OxaImage* pOutImage) {
    const Launch launch{m_KernelIdPyramidScaleUV, L"pKernel = m_pDevice->GetKernel(OXA_KERNEL_ID(PyramidScaleUV))", 2,
                        OxaInOut::InOut, OxaInOut::InOut};
    return Scale(launch, pInImage, pOutImage);
}

OxaResult PyramidScaleKernelGPU::Scale(const Launch& launch, OxaImage* pInImage, OxaImage* pOutImage) {
    if (!pInImage || !pOutImage) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"(pInImage != 0) && (pOutImage != 0)");
        return OxaResult::InvalidArgument;
    }
    // The kernel writes every word and row of exactly this level.
    if (pInImage == pOutImage || pInImage->GetPixelSize() != launch.pixelSize ||
        pOutImage->GetPixelSize() != launch.pixelSize ||
        pOutImage->GetWidth() != PyramidLevelWidth(pInImage->GetWidth(), launch.pixelSize) ||
        pOutImage->GetHeight() != PyramidLevelHeight(pInImage->GetHeight())) {
        OxaTraceCondition(kFile, __LINE__, kFacility,
                          L"pInImage != pOutImage && pOutImage->GetWidth() == PyramidLevelWidth(pInImage->GetWidth(), "
                          L"pixelSize) && pOutImage->GetHeight() == PyramidLevelHeight(pInImage->GetHeight())");
        return OxaResult::InvalidArgument;
    }
    OxaKernel* pKernel = OxaGetKernelOrTrace(m_pDevice, launch.kernelId, kFile, __LINE__, kFacility, launch.lookup);
    if (!pKernel) return OxaResult::Fail;
    // Viewed as one 32-bit value per texel, the input delivers four luma pixels or two UV pairs
    // with each read.
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAs(0, pInImage, OxaChannelOrder::R, OxaChannelType::UnsignedInt32,
                                                launch.inDirection));
    OXA_RETURN_IF_FAILED(pKernel->SetArgImageAsBuffer(1, pOutImage, launch.outDirection));
    // The output is bound as a buffer, so the kernel needs the row stride, counted here in 32-bit
    // words.
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(2, pOutImage->GetPitch() / 4));
    // One work item per output word and row. The division is exact because the width was checked
    // against PyramidLevelWidth. A 960 x 540 luma level has 240 words per row, already a multiple
    // of 16, while its 540 rows are rounded up to 544, so the global size can reach past the
    // level.
    const qor_size wordsPerRow = static_cast<qor_size>(pOutImage->GetWidth() * launch.pixelSize / 4);
    const qor_size local[3] = {kGroup, kGroup, 1};
    const qor_size global[3] = {OxaRoundUp(wordsPerRow, kGroup),
                                OxaRoundUp(static_cast<qor_size>(pOutImage->GetHeight()), kGroup), 1};
    const OxaResult err = pKernel->Execute(3, nullptr, global, local);
    if (err != OxaResult::Ok) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"err == OxaResult::Ok");
        return err;
    }
    return OxaResult::Ok;
}

}  // namespace oxa
