// FrameTemporalDenoiseCL and FieldTemporalDenoiseCL: "BasicVQDenoise" and
// "VQFMATNR" over 4-byte texel views of the planes, which they read as bytes.
#include "features/temporaldenoise/temporal_denoise_kernels.h"
#include "features/temporaldenoise/temporal_denoise_support.h"
#include "features/temporaldenoise/temporal_denoise_units.h"
#include "oxa/device.h"
#include "oxa/kernel_lookup.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"TemporalDenoiseCL";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/temporaldenoisefilter/temporaldenoisecl";

// What differs between the two units' launches.
struct DenoiseLaunch {
    // The channel order under which the three images are bound; source, previous output and
    // destination share it.
    OxaChannelOrder order;
    // The texts name the failing call in the trace and have no effect on the launch.
    const wchar_t* getKernel;
    const wchar_t* setSrc;
    const wchar_t* setPrev;
    const wchar_t* setDst;
};

// The channel order decides which of a texel's four bytes arrives in which component, so it is
// stored beside the texts of the kernel it is used with.
const DenoiseLaunch kFrameLaunch{
    OxaChannelOrder::BGRA, L"pKernel = m_pDevice->GetKernel( m_KernelIdFrameTemporalDenoise)",
    L"pKernel->SetArgImageAs(argIdx++, pSrcImage, OxaChannelOrder::BGRA, OxaChannelType::UnsignedInt8, OxaInOut::In)",
    L"pKernel->SetArgImageAs(argIdx++, pPrevDstImage, OxaChannelOrder::BGRA, OxaChannelType::UnsignedInt8, "
    L"OxaInOut::In)",
    L"pKernel->SetArgImageAs(argIdx++, pDstImage, OxaChannelOrder::BGRA, OxaChannelType::UnsignedInt8, OxaInOut::Out)"};

const DenoiseLaunch kFieldLaunch{
    OxaChannelOrder::RGBA, L"pKernel = m_pDevice->GetKernel( m_KernelIdFieldTemporalDenoise)",
    L"pKernel->SetArgImageAs(argIdx++, pSrcImage, OxaChannelOrder::RGBA, OxaChannelType::UnsignedInt8, OxaInOut::In)",
    L"pKernel->SetArgImageAs(argIdx++, pPrevDstImage, OxaChannelOrder::RGBA, OxaChannelType::UnsignedInt8, "
    L"OxaInOut::In)",
    L"pKernel->SetArgImageAs(argIdx++, pDstImage, OxaChannelOrder::RGBA, OxaChannelType::UnsignedInt8, OxaInOut::Out)"};

// One launch over the destination, a span of bytes of a row per work item.
OxaResult RunDenoise(OxaDevice* device, oxa_uint64 kernelId, const DenoiseLaunch& launch, OxaImage* pSrcImage,
                     OxaImage* pPrevDstImage, OxaImage* pDstImage, oxa_float coeff) {
    // Runs before the kernel is fetched or an argument is set, since the grid below is taken from
    // the source alone and then serves all three images.
    const OxaResult fits = CheckDenoiseImages(pSrcImage, pPrevDstImage, pDstImage, kFile, kFacility);
    if (fits != OxaResult::Ok) return fits;
    OxaKernel* pKernel = OxaGetKernelOrTrace(device, kernelId, kFile, __LINE__, kFacility, launch.getKernel);
    if (!pKernel) return OxaResult::Fail;
    // The initial 16 x 4 is overwritten by the size the kernel was compiled with. In OpenCL a
    // kernel without a fixed size reports zeros, and then 16 x 4 is put back, because a global
    // size cannot be rounded to a multiple of 0.
    qor_size local[3] = {16, 4, 1};
    OXA_RETURN_IF_FAILED(pKernel->GetCompileWorkgroupSize(local));
    if (local[0] == 0 || local[1] == 0) {
        local[0] = 16;
        local[1] = 4;
    }
    // Counted in bytes and not in pixels, so both planes of a frame get the same width of grid:
    // 1920 luma pixels of 1 byte and 960 chroma pixels of 2 bytes both give 1920.
    const qor_size rowBytes =
        static_cast<qor_size>(pSrcImage->GetPixelSize()) * static_cast<qor_size>(pSrcImage->GetWidth());
    constexpr qor_size kSpanBytes = 32;  // TD_BYTES of the kernels
    // Both dimensions are rounded up to whole groups. With local 16 x 4, a plane of 1920 bytes by
    // 1080 rows needs 60 spans, which become 64 work items, and 1080 rows, which already divide by
    // 4. The 4 extra items of a row lie past its last span.
    const qor_size global[3] = {OxaRoundUp((rowBytes + kSpanBytes - 1) / kSpanBytes, local[0]),
                                OxaRoundUp(static_cast<qor_size>(pSrcImage->GetHeight()), local[1]), 1};
    // The arguments are bound by position: source, previous output, destination, coefficient. A
    // change of this order has to be made in both kernels too, as they share this code.
    oxa_uint32 argIdx = 0;
    // Binds the plane under a four-channel 8-bit view in place of its own format, so that one
    // texel carries four neighbouring bytes of the row.
    OXA_CHECKED(launch.setSrc,
                pKernel->SetArgImageAs(argIdx++, pSrcImage, launch.order, OxaChannelType::UnsignedInt8, OxaInOut::In));
    OXA_CHECKED(launch.setPrev,
                pKernel->SetArgImageAs(argIdx++, pPrevDstImage, launch.order, OxaChannelType::UnsignedInt8,
                                       OxaInOut::In));
    OXA_CHECKED(launch.setDst,
                pKernel->SetArgImageAs(argIdx++, pDstImage, launch.order, OxaChannelType::UnsignedInt8, OxaInOut::Out));
    OXA_CHECKED(L"pKernel->SetArgFloat (argIdx++, coeff)", pKernel->SetArgFloat(argIdx++, coeff));
    const oxa_uint32 ParamDim = 3;
    OXA_CHECKED(L"pKernel->Execute( ParamDim, 0, global, local )",
                pKernel->Execute(ParamDim, nullptr, global, local));
    return OxaResult::Ok;
}

}  // namespace

// Stores the kernel's id; the kernel itself is looked up in RunDenoise at each call.
FrameTemporalDenoiseCL::FrameTemporalDenoiseCL(OxaDevice* device, OxaExecutionUnitContext context)
    : OxaExecutionUnitImpl_T(device, context), m_KernelIdFrameTemporalDenoise(OXA_KERNEL_ID(BasicVQDenoise)) {}

// The second image is the previous output and not the previous source, which makes the filter
// recursive.
OxaResult FrameTemporalDenoiseCL::Denoise(OxaImage* pSrcImage, OxaImage* pPrevDstImage, OxaImage* pDstImage,
                                          oxa_float coeff) {
    return RunDenoise(m_pDevice, m_KernelIdFrameTemporalDenoise, kFrameLaunch, pSrcImage, pPrevDstImage, pDstImage,
                      coeff);
}

FieldTemporalDenoiseCL::FieldTemporalDenoiseCL(OxaDevice* device, OxaExecutionUnitContext context)
    : OxaExecutionUnitImpl_T(device, context), m_KernelIdFieldTemporalDenoise(OXA_KERNEL_ID(VQFMATNR)) {}

OxaResult FieldTemporalDenoiseCL::Denoise(OxaImage* pSrcImage, OxaImage* pPrevDstImage, OxaImage* pDstImage,
                                          oxa_float coeff) {
    return RunDenoise(m_pDevice, m_KernelIdFieldTemporalDenoise, kFieldLaunch, pSrcImage, pPrevDstImage, pDstImage,
                      coeff);
}

}  // namespace oxa
