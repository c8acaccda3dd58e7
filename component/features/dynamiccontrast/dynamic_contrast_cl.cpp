// The CL units of dynamic contrast: "histogram", "DCAlgorithm", "DCLUT" and "DCGainUV".
#include "features/dynamiccontrast/dynamic_contrast_kernels.h"
#include "features/dynamiccontrast/dynamic_contrast_units.h"
#include "features/shared/argument_checks.h"
#include "features/shared/histogram_grid.h"
#include "oxa/device.h"
#include "oxa/kernel_lookup.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"DynamicContrastCL";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/dynamiccontrastfilter/dynamiccontrastcl";
const wchar_t kGetKernel[] = L"pKernel = m_pDevice->GetKernel( kernelId)";
constexpr oxa_uint32 kParamDim = 3;

// The kernel of id and its compile work-group size; null (traced) when missing.
OxaKernel* KernelWithLocal(OxaDevice* device, oxa_uint64 kernelId, qor_size local[3], OxaResult& err) {
    OxaKernel* pKernel = OxaGetKernelOrTrace(device, kernelId, kFile, __LINE__, kFacility, kGetKernel);
    // Set before the null check, so a missing kernel gives the caller an error to return.
    err = OxaResult::Fail;
    if (!pKernel) return nullptr;
    // Replaces the caller's default sizes with those the kernel was compiled for. OpenCL rejects a
    // launch whose local size differs from a required one, so the grids are computed only after
    // this.
    err = pKernel->GetCompileWorkgroupSize(local);
    if (err != OxaResult::Ok) {
        OxaTraceResult(kFile, __LINE__, kFacility, err, L"pKernel->GetCompileWorkgroupSize(sizeLocal)");
        return nullptr;
    }
    return pKernel;
}

// The grid of the word-wise luma kernels: a texel per item across, 16 groups down.
void LumaGrid(OxaImage* plane, const qor_size local[3], qor_size global[3]) {
    const qor_size width = static_cast<qor_size>(plane->GetWidth()) * static_cast<qor_size>(plane->GetPixelSize());
    // The global size has to be a multiple of the local one: 1921 bytes make 481 texels, rounded
    // up to 488 for groups of 8.
    global[0] = OxaRoundUp(OxaDivUp(width, 4), local[0]);
    // Does not depend on the plane's height: with a local size of 8 there are 128 items down for
    // any plane.
    global[1] = local[1] * 16;
    global[2] = 1;
}

OxaResult Launch(OxaKernel* pKernel, const qor_size global[3], const qor_size local[3]) {
    // The null offset makes global ids start at 0, so a start position has to reach the kernel as
    // arguments.
    OXA_CHECKED(L"pKernel->Execute(paramDim, NULL, sizeGlobal, sizeLocal)",
                pKernel->Execute(kParamDim, nullptr, global, local));
    return OxaResult::Ok;
}

}  // namespace

// First step of a frame: its histogram buffer is the input of AdjustHistogram, whose lut and
// uvGain outputs then feed FloatLUT and GainUV.
OxaResult GatherHistogramUnitCL::GatherHistogram(OxaImage* inPlaneY, OxaBuffer* outHist, oxa_uint32 startX,
                                                 oxa_uint32 startY) {
    if (!ArgumentsPresent(kFile, kFacility, inPlaneY, outHist)) return OxaResult::InvalidPointer;
    // The kernel gets the buffer as InOut and adds to what it holds, so counts of an earlier frame
    // would otherwise remain.
    OXA_CHECKED(L"outHist->Zero()", outHist->Zero());
    qor_size local[3] = {8, 8, 1};
    OxaResult err;
    OxaKernel* pKernel = KernelWithLocal(m_pDevice, OXA_KERNEL_ID(DCHistogram), local, err);
    if (!pKernel) return err;
    qor_size global[3];
    // Only the height and startY shape this grid; startX goes to the kernel as an argument alone.
    HistogramGrid(inPlaneY->GetHeight(), static_cast<int>(startY), local, global);
    OXA_CHECKED(L"pKernel->SetArgBuffer(0, outHist, OxaInOut::InOut)",
                pKernel->SetArgBuffer(0, outHist, OxaInOut::InOut));
    // Viewed as RGBA bytes, one texel carries four neighbouring luma samples.
    OXA_CHECKED(L"pKernel->SetArgImageAs(1, inPlaneY, OxaChannelOrder::RGBA, OxaChannelType::UnsignedInt8, OxaInOut::In)",
                pKernel->SetArgImageAs(1, inPlaneY, OxaChannelOrder::RGBA, OxaChannelType::UnsignedInt8, OxaInOut::In));
    // Converted to texels, rounding up: a startX of 10 becomes texel 3, so counting begins at byte
    // 12, never left of the requested start.
    OXA_CHECKED(L"pKernel->SetArgInt(2, OxaDivUp(startX, 4))",
                pKernel->SetArgInt(2, static_cast<oxa_int32>(OxaDivUp(startX, 4))));
    OXA_CHECKED(L"pKernel->SetArgInt(3, startY)", pKernel->SetArgInt(3, static_cast<oxa_int32>(startY)));
    return Launch(pKernel, global, local);
}

// Turns the histogram into the tone curve and chroma gain on the device. The caller has to pass
// the same pModelState for successive frames of a stream, because the temporal model lives there
// and not in this object.
OxaResult AdjustHistogramUnitCL::AdjustHistogram(OxaBuffer* histogram, OxaBuffer* lut, OxaBuffer* uvGain,
                                                 oxa_uint32 totalPix, oxa_float strength, oxa_float linearStrength,
                                                 bool enableProtection, OxaBuffer* pModelState) {
    if (!ArgumentsPresent(kFile, kFacility, histogram, lut, uvGain, pModelState)) return OxaResult::InvalidPointer;
    qor_size local[3] = {256, 1, 1};
    OxaResult err;
    OxaKernel* pKernel = KernelWithLocal(m_pDevice, OXA_KERNEL_ID(DCAlgorithm), local, err);
    if (!pKernel) return err;
    // Arguments are bound by position, so the order of the calls below is the kernel's parameter
    // order.
    oxa_uint32 i = 0;
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, histogram, OxaInOut::In)",
                pKernel->SetArgBuffer(i++, histogram, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, lut, OxaInOut::Out)",
                pKernel->SetArgBuffer(i++, lut, OxaInOut::Out));
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, uvGain, OxaInOut::Out)",
                pKernel->SetArgBuffer(i++, uvGain, OxaInOut::Out));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, totalPix)",
                pKernel->SetArgInt(i++, static_cast<oxa_int32>(totalPix)));
    OXA_CHECKED(L"pKernel->SetArgFloat (i++, strength)", pKernel->SetArgFloat(i++, strength));
    OXA_CHECKED(L"pKernel->SetArgFloat (i++, linearStrength)",
                pKernel->SetArgFloat(i++, linearStrength));
    // OpenCL kernels cannot take a bool parameter, so the flag travels as 0 or 1.
    OXA_CHECKED(L"pKernel->SetArgInt (i++, enableProtection)",
                pKernel->SetArgInt(i++, oxa_int32{enableProtection ? 1 : 0}));
    // InOut because the kernel reads the model of the frames before and leaves the updated one for
    // the next.
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, pModelState)",
                pKernel->SetArgBuffer(i++, pModelState, OxaInOut::InOut));
    // Global and local size are the same, so exactly one work group runs and sees the whole
    // histogram.
    OXA_CHECKED(L"pKernel->Execute(paramDim, NULL, sizeLocal, sizeLocal)",
                pKernel->Execute(kParamDim, nullptr, local, local));
    return OxaResult::Ok;
}

OxaResult FloatLUTUnitCL::FloatLUT(OxaBuffer* lut, OxaImage* inPlaneY, OxaImage* outPlaneY, oxa_uint32 startX,
                                   oxa_uint32 startY) {
    // The order matters: the size comparison runs only once both planes are known to be present.
    // Either failure gives InvalidArgument, unlike the two units above, which return
    // InvalidPointer for a missing argument.
    if (!ArgumentsPresent(kFile, kFacility, inPlaneY, outPlaneY, lut) ||
        !PlanesSameSize(inPlaneY, outPlaneY, kFile, kFacility))
        return OxaResult::InvalidArgument;
    qor_size local[3] = {8, 8, 1};
    OxaResult err;
    OxaKernel* pKernel = KernelWithLocal(m_pDevice, OXA_KERNEL_ID(DCLUT), local, err);
    if (!pKernel) return err;
    qor_size global[3];
    LumaGrid(inPlaneY, local, global);
    // Bound as a buffer, the output has no row structure of its own, which is why its pitch
    // follows as argument 3.
    OXA_CHECKED(L"pKernel->SetArgImageAsBuffer(0, outPlaneY, OxaInOut::Out)",
                pKernel->SetArgImageAsBuffer(0, outPlaneY, OxaInOut::Out));
    OXA_CHECKED(L"pKernel->SetArgBuffer(1, lut, OxaInOut::In)",
                pKernel->SetArgBuffer(1, lut, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgImageAs(2, inPlaneY, OxaChannelOrder::RGBA, OxaChannelType::UnsignedInt8, OxaInOut::In)",
                pKernel->SetArgImageAs(2, inPlaneY, OxaChannelOrder::RGBA, OxaChannelType::UnsignedInt8, OxaInOut::In));
    // The pitch in 32-bit words: 2048 bytes become 512. A pitch that is not a multiple of 4 would
    // be cut short and skew the rows.
    OXA_CHECKED(L"pKernel->SetArgInt(3, outPlaneY->GetPitch()/4)",
                pKernel->SetArgInt(3, outPlaneY->GetPitch() / 4));
    OXA_CHECKED(L"pKernel->SetArgInt(4, OxaDivUp(startX, 4))",
                pKernel->SetArgInt(4, static_cast<oxa_int32>(OxaDivUp(startX, 4))));
    OXA_CHECKED(L"pKernel->SetArgInt(5, startY)", pKernel->SetArgInt(5, static_cast<oxa_int32>(startY)));
    return Launch(pKernel, global, local);
}

// Applies the chroma gain to the interleaved UV plane. It has to run after AdjustHistogram has
// written uvGain for the frame.
OxaResult GainUVUnitCL::GainUV(OxaImage* inPlaneUV, OxaImage* outPlaneUV, OxaBuffer* uvGain, oxa_uint32 startX,
                               oxa_uint32 startY) {
    if (!ArgumentsPresent(kFile, kFacility, inPlaneUV, outPlaneUV, uvGain) ||
        !PlanesSameSize(inPlaneUV, outPlaneUV, kFile, kFacility))
        return OxaResult::InvalidArgument;
    qor_size local[3] = {8, 8, 1};
    OxaResult err;
    OxaKernel* pKernel = KernelWithLocal(m_pDevice, OXA_KERNEL_ID(DCGainUV), local, err);
    if (!pKernel) return err;
    const qor_size rowBytes = static_cast<qor_size>(PlaneRowBytes(inPlaneUV));
    // One item per four bytes and per row, rounded up to whole groups: 1920 bytes by 540 rows give
    // 480 by 544 for groups of 8. Unlike LumaGrid, this follows the plane's height.
    const qor_size global[3] = {OxaRoundUp(OxaDivUp(rowBytes, 4), local[0]),
                                OxaRoundUp(static_cast<qor_size>(inPlaneUV->GetHeight()), local[1]), 1};
    // This scalar is 0 on each call; the frame's gain reaches the kernel through the uvGain buffer
    // bound last.
    const oxa_float gain = 0.0f;
    oxa_uint32 i = 0;
    OXA_CHECKED(L"pKernel->SetArgImageAs(i++, inPlaneUV, OxaChannelOrder::RGBA, OxaChannelType::UnsignedInt8, "
                L"OxaInOut::In)",
                pKernel->SetArgImageAs(i++, inPlaneUV, OxaChannelOrder::RGBA, OxaChannelType::UnsignedInt8,
                                       OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgImageAsBuffer(i++, outPlaneUV, OxaInOut::Out)",
                pKernel->SetArgImageAsBuffer(i++, outPlaneUV, OxaInOut::Out));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, outPlaneUV->GetPitch()/4)",
                pKernel->SetArgInt(i++, outPlaneUV->GetPitch() / 4));
    OXA_CHECKED(L"pKernel->SetArgFloat (i++, gain)", pKernel->SetArgFloat(i++, gain));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, OxaDivUp(startX, 4))",
                pKernel->SetArgInt(i++, static_cast<oxa_int32>(OxaDivUp(startX, 4))));
    OXA_CHECKED(L"pKernel->SetArgInt (i++, startY)",
                pKernel->SetArgInt(i++, static_cast<oxa_int32>(startY)));
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, uvGain, OxaInOut::In)",
                pKernel->SetArgBuffer(i++, uvGain, OxaInOut::In));
    return Launch(pKernel, global, local);
}

}  // namespace oxa
