// The CL false-contour detection units: one launch each in the fixed geometry
// of its kernel.
#include "features/falsecontours/fcr_checks.h"
#include "features/falsecontours/fcr_kernels.h"
#include "features/falsecontours/fcr_units.h"
#include "features/shared/argument_checks.h"
#include "features/shared/histogram_grid.h"
#include "oxa/device.h"
#include "oxa/kernel_lookup.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

// Both methods follow one path: check the arguments, fetch the kernel from the device, bind each
// argument by a running index, then launch once. The histogram launch takes its geometry from the
// kernel's work-group size and the image height. Detection serves luma and chroma in a single
// launch by laying their work groups end to end along the first dimension and passing the luma
// group count as the dividing point. The binding order has to match the kernel's parameter list,
// because arguments are matched by position alone.
const wchar_t kFacility[] = L"falsecontoursremovalunitscl";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/compressionartifactsremoval/falsecontoursremovalunitscl";
constexpr oxa_uint32 paramDim = 3;

// Callers treat a null result as a failed lookup and return Fail.
OxaKernel* KernelOf(OxaDevice* device, oxa_uint64 kernelId) {
    return OxaGetKernelOrTrace(device, kernelId, kFile, __LINE__, kFacility, L"pKernel = m_pDevice->GetKernel( kernelId)");
}

// Rounds up for a of 0 or more and b above 0: 17 over 16 gives (17 + 15) / 16 = 2, and 0 gives 0.
// The sum is formed in int, before the cast.
qor_size DivUp(int a, int b) { return static_cast<qor_size>((a + b - 1) / b); }

// The detection kernel's groups: kDetectRows work items, each one span of
// kDetectSpan luma entries or chroma blocks of one map row.
constexpr int kDetectSpan = 16;
// This is both the divisor in SpanGroups and the local size of the launch in FCRDetect, so the two
// uses and the kernel have to change together.
constexpr int kDetectRows = 16;

// Groups of the detection kernel for across entries or blocks and mapRows rows.
qor_size SpanGroups(int across, int mapRows) { return DivUp(across, kDetectSpan) * DivUp(mapRows, kDetectRows); }

}  // namespace

// The one launch counts, analyses and clears, so histogram and history are bound InOut, while
// sliderValueOut is bound as output only.
OxaResult FCRAnalyzeHistogramYUnitCL::FCRAnalyzeHistogramY(OxaImage* imageIn, OxaBuffer* histogram, int sliderValueIn,
                                                           OxaBuffer* sliderValueOut, OxaBuffer* history) {
    if (!ArgumentsPresent(kFile, kFacility, imageIn, histogram, sliderValueOut, history))
        return OxaResult::InvalidPointer;
    // The null check above comes first, so the size check gets a real buffer. The two refusals
    // differ: InvalidPointer for null, InvalidArgument for a histogram that does not fit.
    if (!FcrHistogramFits(histogram, kFile, kFacility)) return OxaResult::InvalidArgument;
    // The id is worked out once and shared by all instances. The kernel is fetched on each call,
    // since it depends on this instance's device.
    static const oxa_uint64 kernelId = OXA_KERNEL_ID(FCR_AnalyzeHistogram);
    OxaKernel* pKernel = KernelOf(m_pDevice, kernelId);
    if (!pKernel) return OxaResult::Fail;
    // What this array holds after the query serves twice, in the grid computation and as the local
    // size of the launch, so both must use the same array.
    qor_size localWorkSize[3] = {32, 8, 1};
    OXA_CHECKED(L"pKernel->GetCompileWorkgroupSize(localWorkSize)",
                pKernel->GetCompileWorkgroupSize(localWorkSize));
    oxa_uint32 argIdx = 0;
    OXA_CHECKED(L"pKernel->SetArgBuffer( argIdx++, histogram, OxaInOut::InOut)",
                pKernel->SetArgBuffer(argIdx++, histogram, OxaInOut::InOut));
    // In this view one texel holds four neighbouring bytes of the plane.
    OXA_CHECKED(L"pKernel->SetArgImage ( argIdx++, imageIn, OxaInOut::In )",
                pKernel->SetArgImageAs(argIdx++, imageIn, OxaChannelOrder::RGBA, OxaChannelType::UnsignedInt8,
                                       OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgInt ( argIdx++, sliderValueIn )",
                pKernel->SetArgInt(argIdx++, sliderValueIn));
    OXA_CHECKED(L"pKernel->SetArgBuffer( argIdx++, sliderValueOut, OxaInOut::Out )",
                pKernel->SetArgBuffer(argIdx++, sliderValueOut, OxaInOut::Out));
    OXA_CHECKED(L"pKernel->SetArgBuffer( argIdx++, history, OxaInOut::InOut )",
                pKernel->SetArgBuffer(argIdx++, history, OxaInOut::InOut));
    qor_size globalWorkSize[3];
    HistogramGrid(imageIn->GetHeight(), 0, localWorkSize, globalWorkSize);
    OXA_CHECKED(L"pKernel->Execute(paramDim, NULL, globalWorkSize, localWorkSize)",
                pKernel->Execute(paramDim, nullptr, globalWorkSize, localWorkSize));
    return OxaResult::Ok;
}

OxaResult FCRDetectUnitCL::FCRDetect(OxaImage* pPlaneY, OxaBuffer* pYMap, int width, int height,
                                     OxaBuffer* pSliderValue, OxaImage* pPlaneUV, OxaBuffer* pUVMap, int uvWidth,
                                     int uvHeight, int mapPitch, OxaImage* pCopyY, OxaImage* pCopyUV) {
    const OxaResult fits = FcrDetectFits(pPlaneY, pYMap, width, height, pSliderValue, pPlaneUV, pUVMap, uvWidth,
                                         uvHeight, mapPitch, pCopyY, pCopyUV, kFile, kFacility);
    if (fits != OxaResult::Ok) return fits;
    static const oxa_uint64 kernelId = OXA_KERNEL_ID(FCR_Detect);
    OxaKernel* pKernel = KernelOf(m_pDevice, kernelId);
    if (!pKernel) return OxaResult::Fail;
    // An absent plane's arguments repeat the other plane's; no group reads them.
    OxaImage* planeY = pPlaneY ? pPlaneY : pPlaneUV;
    OxaImage* planeUV = pPlaneUV ? pPlaneUV : pPlaneY;
    OxaBuffer* yMap = pPlaneY ? pYMap : pUVMap;
    OxaBuffer* uvMap = pPlaneUV ? pUVMap : pYMap;
    // Without luma the strength buffer may be null, so pUVMap fills this slot too and is then
    // bound three times: as yMap, slider and uvMap.
    OxaBuffer* slider = pPlaneY ? pSliderValue : pUVMap;
    oxa_uint32 i = 0;
    // The 32-bit view packs four bytes into a texel, but width and uvWidth are passed undivided.
    OXA_CHECKED(L"pKernel->SetArgImageAs (i++, planeY, OxaChannelOrder::R, OxaChannelType::UnsignedInt32)",
                pKernel->SetArgImageAs(i++, planeY, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, width)", pKernel->SetArgInt(i++, width));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, height)", pKernel->SetArgInt(i++, height));
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, yMap)", pKernel->SetArgBuffer(i++, yMap, OxaInOut::Out));
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, slider)", pKernel->SetArgBuffer(i++, slider, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgImageAs (i++, planeUV, OxaChannelOrder::R, OxaChannelType::UnsignedInt32)",
                pKernel->SetArgImageAs(i++, planeUV, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, uvWidth)", pKernel->SetArgInt(i++, uvWidth));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, uvHeight)", pKernel->SetArgInt(i++, uvHeight));
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, uvMap)", pKernel->SetArgBuffer(i++, uvMap, OxaInOut::Out));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, mapPitch)", pKernel->SetArgInt(i++, mapPitch));
    // A missing copy's argument repeats its plane, unwritten.
    OXA_CHECKED(L"pKernel->SetArgImageAs (i++, pCopyY ? pCopyY : planeY, ...)",
                pKernel->SetArgImageAs(i++, pCopyY ? pCopyY : planeY, OxaChannelOrder::R, OxaChannelType::UnsignedInt32,
                                       pCopyY ? OxaInOut::Out : OxaInOut::In));
    // The direction follows the real use: Out only for a given copy, In for the plane that stands
    // in for it.
    OXA_CHECKED(L"pKernel->SetArgImageAs (i++, pCopyUV ? pCopyUV : planeUV, ...)",
                pKernel->SetArgImageAs(i++, pCopyUV ? pCopyUV : planeUV, OxaChannelOrder::R,
                                       OxaChannelType::UnsignedInt32, pCopyUV ? OxaInOut::Out : OxaInOut::In));
    // Bit 0 asks for the luma copy and bit 1 for the chroma copy, so both together give 3. Without
    // these bits the kernel could not tell a copy from a repeated plane.
    OXA_CHECKED(L"pKernel->SetArgInt (i++, copies)",
                pKernel->SetArgInt(i++, (pCopyY ? 1 : 0) | (pCopyUV ? 2 : 0)));
    // A 1920 x 1080 luma plane has 480 x 270 map entries, so 30 x 17 = 510 groups. Its chroma,
    // 1920 bytes by 540 rows, has 240 x 135 blocks, so 15 x 9 = 135 groups.
    const qor_size lumaGroups = pPlaneY ? SpanGroups((width + 3) / 4, (height + 3) / 4) : 0;
    const qor_size chromaGroups = pPlaneUV ? SpanGroups((uvWidth / 2 + 3) / 4, (uvHeight + 3) / 4) : 0;
    OXA_CHECKED(L"pKernel->SetArgInt (i++, lumaGroups)", pKernel->SetArgInt(i++, static_cast<int>(lumaGroups)));
    const qor_size localWorkSize[3] = {1, kDetectRows, 1};
    // The second dimension equals the local size, so groups line up only along the first: 510 +
    // 135 = 645 groups of 16 work items in the example above.
    const qor_size globalWorkSize[3] = {lumaGroups + chromaGroups, kDetectRows, 1};
    OXA_CHECKED(L"pKernel->Execute(paramDim, NULL, globalWorkSize, localWorkSize)",
                pKernel->Execute(paramDim, nullptr, globalWorkSize, localWorkSize));
    return OxaResult::Ok;
}

}  // namespace oxa
