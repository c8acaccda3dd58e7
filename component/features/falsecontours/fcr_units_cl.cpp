// The CL false-contour detection units: one launch each in the fixed geometry
// of its kernel.
#include "features/falsecontours/fcr_checks.h"
#include "features/falsecontours/fcr_kernels.h"
#include "features/falsecontours/fcr_units.h"
#include "features/shared/argument_checks.h"
#include "oxa/device.h"
#include "oxa/kernel_lookup.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"falsecontoursremovalunitscl";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/compressionartifactsremoval/falsecontoursremovalunitscl";
constexpr oxa_uint32 paramDim = 3;

OxaKernel* KernelOf(OxaDevice* device, oxa_uint64 kernelId) {
    return OxaGetKernelOrTrace(device, kernelId, kFile, __LINE__, kFacility, L"pKernel = m_pDevice->GetKernel( kernelId)");
}

qor_size DivUp(int a, int b) { return static_cast<qor_size>((a + b - 1) / b); }

// The detection and low-pass kernels' launch: groups of the kernel's own size
// (one span of kDetectSpan luma entries or chroma blocks by its map rows),
// enough for across entries or blocks and mapRows rows.
constexpr int kDetectSpan = 16;
OxaResult ExecuteSpans(OxaKernel* pKernel, int across, int mapRows) {
    qor_size localWorkSize[3] = {1, 16, 1};
    OXA_CHECKED(L"pKernel->GetCompileWorkgroupSize(localWorkSize)", pKernel->GetCompileWorkgroupSize(localWorkSize));
    const qor_size rows = localWorkSize[1];
    const qor_size globalWorkSize[3] = {DivUp(across, kDetectSpan) * localWorkSize[0],
                                        (static_cast<qor_size>(mapRows) + rows - 1) / rows * rows, 1};
    OXA_CHECKED(L"pKernel->Execute(paramDim, NULL, globalWorkSize, localWorkSize)",
                pKernel->Execute(paramDim, nullptr, globalWorkSize, localWorkSize));
    return OxaResult::Ok;
}

// The detection kernels' first five arguments.
OxaResult SetDetectArgs(OxaKernel* pKernel, oxa_uint32& i, OxaImage* pPlane, int width, int height, OxaBuffer* pFCMap,
                        int mapPitch) {
    OXA_CHECKED(L"pKernel->SetArgImageAs (i++, pPlane, OxaChannelOrder::R, OxaChannelType::UnsignedInt32)",
                pKernel->SetArgImageAs(i++, pPlane, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, width)", pKernel->SetArgInt(i++, width));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, height)", pKernel->SetArgInt(i++, height));
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, pFCMap)", pKernel->SetArgBuffer(i++, pFCMap, OxaInOut::Out));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, mapPitch)", pKernel->SetArgInt(i++, mapPitch));
    return OxaResult::Ok;
}

}  // namespace

OxaResult FCGatherHistogramUnitCL::FCRGatherHistogramY(OxaBuffer* histogram, OxaImage* imageIn, int startX,
                                                       int startY) {
    if (!ArgumentsPresent(kFile, kFacility, histogram, imageIn)) return OxaResult::InvalidPointer;
    if (!FcrGatherFits(histogram, startX, startY, kFile, kFacility)) return OxaResult::InvalidArgument;
    static const oxa_uint64 kernelId = OXA_KERNEL_ID(FCR_GatherHistogram);
    OxaKernel* pKernel = KernelOf(m_pDevice, kernelId);
    if (!pKernel) return OxaResult::Fail;
    qor_size localWorkSize[3] = {32, 8, 1};
    OXA_CHECKED(L"pKernel->GetCompileWorkgroupSize(localWorkSize)",
                pKernel->GetCompileWorkgroupSize(localWorkSize));
    OXA_CHECKED(L"pKernel->SetArgBuffer( 0, histogram, OxaInOut::InOut)",
                pKernel->SetArgBuffer(0, histogram, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgImage ( 1, imageIn, OxaInOut::In )",
                pKernel->SetArgImageAs(1, imageIn, OxaChannelOrder::RGBA, OxaChannelType::UnsignedInt8, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgInt ( 2, startX )", pKernel->SetArgInt(2, (startX + 3) / 4));
    OXA_CHECKED(L"pKernel->SetArgInt ( 3, startY )", pKernel->SetArgInt(3, startY));
    const qor_size texels = DivUp(static_cast<int>(PlaneRowBytes(imageIn)), 4);
    const qor_size globalWorkSize[3] = {(texels + localWorkSize[0] - 1) & ~(localWorkSize[0] - 1),
                                        16 * localWorkSize[1], 1};
    OXA_CHECKED(L"pKernel->Execute(paramDim, NULL, globalWorkSize, localWorkSize)",
                pKernel->Execute(paramDim, nullptr, globalWorkSize, localWorkSize));
    return OxaResult::Ok;
}

OxaResult FCRAnalyzeHistogramYUnitCL::FCRAnalyzeHistogramY(OxaBuffer* histogram, int sliderValueIn,
                                                           OxaBuffer* sliderValueOut, OxaBuffer* history) {
    if (!ArgumentsPresent(kFile, kFacility, histogram, sliderValueOut, history)) return OxaResult::InvalidPointer;
    static const oxa_uint64 kernelId = OXA_KERNEL_ID(FCR_AnalyzeHistogram);
    OxaKernel* pKernel = KernelOf(m_pDevice, kernelId);
    if (!pKernel) return OxaResult::Fail;
    oxa_uint32 argIdx = 0;
    OXA_CHECKED(L"pKernel->SetArgBuffer( argIdx++, histogram, OxaInOut::InOut)",
                pKernel->SetArgBuffer(argIdx++, histogram, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgInt ( argIdx++, sliderValueIn )",
                pKernel->SetArgInt(argIdx++, sliderValueIn));
    OXA_CHECKED(L"pKernel->SetArgBuffer( argIdx++, sliderValueOut, OxaInOut::Out )",
                pKernel->SetArgBuffer(argIdx++, sliderValueOut, OxaInOut::Out));
    OXA_CHECKED(L"pKernel->SetArgBuffer( argIdx++, history, OxaInOut::InOut )",
                pKernel->SetArgBuffer(argIdx++, history, OxaInOut::InOut));
    const qor_size local[3] = {256, 1, 1};
    OXA_CHECKED(L"pKernel->Execute( paramDim, 0, local, local)",
                pKernel->Execute(paramDim, nullptr, local, local));
    return OxaResult::Ok;
}

OxaResult FCRDetectYUnitCL::FCRDetectY(OxaImage* pPlane, OxaBuffer* pFCMap, int width, int height, int mapPitch,
                                       OxaBuffer* pSliderValue) {
    if (!ArgumentsPresent(kFile, kFacility, pPlane, pFCMap, pSliderValue)) return OxaResult::InvalidPointer;
    if (!FcrPlaneFits(pPlane, width, height, mapPitch, kFile, kFacility) ||
        !FcrMapFits(pFCMap, (height + 3) / 4, mapPitch, kFile, kFacility))
        return OxaResult::InvalidArgument;
    static const oxa_uint64 kernelId = OXA_KERNEL_ID(FCR_DetectY);
    OxaKernel* pKernel = KernelOf(m_pDevice, kernelId);
    if (!pKernel) return OxaResult::Fail;
    oxa_uint32 i = 0;
    const OxaResult set = SetDetectArgs(pKernel, i, pPlane, width, height, pFCMap, mapPitch);
    if (set != OxaResult::Ok) return set;
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, pSliderValue)",
                pKernel->SetArgBuffer(i++, pSliderValue, OxaInOut::In));
    return ExecuteSpans(pKernel, (width + 3) / 4, (height + 3) / 4);
}

OxaResult FCRLowPassFilterUnitCL::FCRLowPassFilter(OxaBuffer* pSrcBuffer, OxaBuffer* pDstBuffer, int width,
                                                   int height, int mapPitch) {
    if (!ArgumentsPresent(kFile, kFacility, pSrcBuffer, pDstBuffer)) return OxaResult::InvalidPointer;
    const int mapWidth = (width + 3) / 4;
    const int mapHeight = (height + 3) / 4;
    if (!FcrLowPassFits(pSrcBuffer, pDstBuffer, width, height, mapPitch, kFile, kFacility))
        return OxaResult::InvalidArgument;
    static const oxa_uint64 kernelId = OXA_KERNEL_ID(FCR_LPFFCMapY);
    OxaKernel* pKernel = KernelOf(m_pDevice, kernelId);
    if (!pKernel) return OxaResult::Fail;
    oxa_uint32 i = 0;
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, pSrcBuffer)",
                pKernel->SetArgBuffer(i++, pSrcBuffer, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, mapWidth)", pKernel->SetArgInt(i++, mapWidth));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, mapHeight)", pKernel->SetArgInt(i++, mapHeight));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, mapPitch)", pKernel->SetArgInt(i++, mapPitch));
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, pDstBuffer)",
                pKernel->SetArgBuffer(i++, pDstBuffer, OxaInOut::Out));
    return ExecuteSpans(pKernel, mapWidth, mapHeight);
}

OxaResult FCRDetectUVUnitCL::FCRDetectUV(OxaImage* pPlane, OxaBuffer* pFCMap, int width, int height, int mapPitch) {
    if (!ArgumentsPresent(kFile, kFacility, pPlane, pFCMap)) return OxaResult::InvalidPointer;
    if (!FcrPlaneFits(pPlane, width, height, mapPitch, kFile, kFacility) ||
        !FcrMapFits(pFCMap, (height + 3) / 4, mapPitch, kFile, kFacility))
        return OxaResult::InvalidArgument;
    static const oxa_uint64 kernelId = OXA_KERNEL_ID(FCR_DetectUV);
    OxaKernel* pKernel = KernelOf(m_pDevice, kernelId);
    if (!pKernel) return OxaResult::Fail;
    oxa_uint32 i = 0;
    const OxaResult set = SetDetectArgs(pKernel, i, pPlane, width, height, pFCMap, mapPitch);
    if (set != OxaResult::Ok) return set;
    return ExecuteSpans(pKernel, (width / 2 + 3) / 4, (height + 3) / 4);
}

}  // namespace oxa
