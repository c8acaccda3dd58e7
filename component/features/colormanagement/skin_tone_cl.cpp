// The CL units "SkinToneHistogramCollection", "SkinToneHistogramNormalization",
// "SkinToneFindGauss" and "SkinToneUVCorrection".
#include "features/colormanagement/color_management_kernels.h"
#include "features/colormanagement/skin_tone_units.h"
#include "features/colormanagement/units_trace.h"
#include "oxa/device.h"
#include "oxa/kernel_lookup.h"

namespace oxa {

namespace {

// The same source names that CmPresent traces with, so argument errors and kernel lookup errors of
// these units appear under one facility.
const wchar_t* const kFacility = kCmUnitsFacility;
const wchar_t* const kFile = kCmUnitsFile;

// Fetches a kernel for the four units below, which turn a null result into Fail. __LINE__ expands
// here, so the traced line is the same for every caller and text is what tells the lookups apart.
OxaKernel* Kernel(OxaDevice* device, oxa_uint64 id, const wchar_t* text) {
    return OxaGetKernelOrTrace(device, id, kFile, __LINE__, kFacility, text);
}

}  // namespace

// Binds both planes as single-channel 32-bit images, so one texel read returns four bytes at once,
// and runs the kernel over the chroma plane's grid. The counts are added to what histogram already
// holds, so several calls can build up one histogram; NormalizeHistogram clears it for the next
// round.
OxaResult SkinToneCalcHistCL::CalcHist(OxaImage* uvPlane, OxaImage* yPlane, OxaBuffer* histogram, oxa_int32 startX,
                                       oxa_int32 stopX, oxa_int32 startY, oxa_int32 stopY) {
    if (!CmPresent(uvPlane, yPlane, histogram)) return OxaResult::InvalidPointer;
    OxaKernel* pKernel = Kernel(m_pDevice, OXA_KERNEL_ID(SkinToneHistogramCollection),
                                L"pKernel = m_pDevice->GetKernel( OXA_KERNEL_ID(SkinToneHistogramCollection))");
    if (!pKernel) return OxaResult::Fail;
    OXA_CHECKED(L"pKernel->SetArgBuffer(0, histogram)", pKernel->SetArgBuffer(0, histogram, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgImageAs(1, uvPlane, OxaChannelOrder::R, OxaChannelType::UnsignedInt32)",
                pKernel->SetArgImageAs(1, uvPlane, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgImageAs(2, yPlane, OxaChannelOrder::R, OxaChannelType::UnsignedInt32)",
                pKernel->SetArgImageAs(2, yPlane, OxaChannelOrder::R, OxaChannelType::UnsignedInt32, OxaInOut::InOut));
    // Columns are halved because a 32-bit texel spans two chroma samples; rows are not packed and
    // pass unchanged. The division truncates, so an odd startX of 5 begins at texel 2, which also
    // holds sample 4.
    OXA_CHECKED(L"pKernel->SetArgInt(3, startX / 2)", pKernel->SetArgInt(3, startX / 2));
    OXA_CHECKED(L"pKernel->SetArgInt(4, stopX / 2)", pKernel->SetArgInt(4, stopX / 2));
    OXA_CHECKED(L"pKernel->SetArgInt(5, startY)", pKernel->SetArgInt(5, startY));
    OXA_CHECKED(L"pKernel->SetArgInt(6, stopY)", pKernel->SetArgInt(6, stopY));
    // The global size is rounded up to whole 32 x 8 groups. A chroma plane of 960 x 540 gives 480
    // columns, already a multiple of 32, and 544 rows. The four extra rows lie outside the plane,
    // so the row and column limits in arguments 3 to 6 matter.
    const qor_size global[3] = {OxaRoundUp(OxaDivUp(static_cast<qor_size>(uvPlane->GetWidth()), 2), 32),
                                OxaRoundUp(static_cast<qor_size>(uvPlane->GetHeight()), 8), 1};
    const qor_size local[3] = {32, 8, 1};
    OXA_CHECKED(L"pKernel->Execute(2, 0, pGlobalThreads, pLocalThreads)", pKernel->Execute(2, nullptr, global, local));
    return OxaResult::Ok;
}

// Runs between collection and the fit: it reads the raw counts and writes the normalized buffer.
// Both buffers are bound InOut, as the kernel also resets histogram.
OxaResult SkinToneNormalizeHistogramCL::NormalizeHistogram(OxaBuffer* histogram, OxaBuffer* normalized,
                                                           oxa_uint32 scaleFactor) {
    if (!CmPresent(histogram, normalized)) return OxaResult::InvalidPointer;
    OxaKernel* pKernel = Kernel(m_pDevice, OXA_KERNEL_ID(SkinToneHistogramNormalization),
                                L"pKernel = m_pDevice->GetKernel( OXA_KERNEL_ID(SkinToneHistogramNormalization))");
    if (!pKernel) return OxaResult::Fail;
    OXA_CHECKED(L"pKernel->SetArgBuffer(0, histogram)", pKernel->SetArgBuffer(0, histogram, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgBuffer(1, normalized)", pKernel->SetArgBuffer(1, normalized, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgInt(2, scaleFactor)", pKernel->SetArgInt(2, scaleFactor));
    // One work-item per histogram entry. Groups of 256 split the 768 entries into three, the
    // number of histograms (hue, saturation, luma) laid end to end. The size is fixed, so
    // histogram must hold all 768 entries.
    const qor_size global[3] = {768, 1, 1};
    const qor_size local[3] = {256, 1, 1};
    OXA_CHECKED(L"pKernel->Execute(1, 0, pGlobalThreads, pLocalThreads)", pKernel->Execute(1, nullptr, global, local));
    return OxaResult::Ok;
}

// Fits the model from the normalized histograms. The accumulated and smoothed histograms are
// buffers of the caller, so they can carry values from one call to the next, while the last three
// buffers take the results that GenerateLUT reads.
OxaResult SkinToneFindGaussCL::FindGauss(OxaBuffer* histogramsBuffer, OxaBuffer* accumulatedHueHist,
                                         OxaBuffer* accumulatedSatHist, OxaBuffer* smoothedHueHist,
                                         oxa_uint32 scaleFactor, oxa_float, oxa_float, OxaBuffer* pLumaFactor,
                                         OxaBuffer* pHueGaussParams, OxaBuffer* pSatGaussParams) {
    if (!CmPresent(histogramsBuffer, accumulatedHueHist, accumulatedSatHist, smoothedHueHist, pLumaFactor,
                   pHueGaussParams, pSatGaussParams))
        return OxaResult::InvalidPointer;
    OxaKernel* pKernel = Kernel(m_pDevice, OXA_KERNEL_ID(SkinToneFindGauss),
                                L"pKernel = m_pDevice->GetKernel( OXA_KERNEL_ID(SkinToneFindGauss))");
    if (!pKernel) return OxaResult::Fail;
    // Arguments are numbered by the running index, so the order of the calls below is the kernel's
    // parameter order: the four histograms take 0 to 3, scaleFactor 4, and the three model buffers
    // 5 to 7. Inserting a call shifts all later ones.
    oxa_uint32 i = 0;
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, histogramsBuffer)",
                pKernel->SetArgBuffer(i++, histogramsBuffer, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, accumulatedHueHist)",
                pKernel->SetArgBuffer(i++, accumulatedHueHist, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, accumulatedSatHist)",
                pKernel->SetArgBuffer(i++, accumulatedSatHist, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, smoothedHueHist)",
                pKernel->SetArgBuffer(i++, smoothedHueHist, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgInt(i++, scaleFactor)", pKernel->SetArgInt(i++, scaleFactor));
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, pLumaFactor)",
                pKernel->SetArgBuffer(i++, pLumaFactor, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, pHueGaussParams)",
                pKernel->SetArgBuffer(i++, pHueGaussParams, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgBuffer(i++, pSatGaussParams)",
                pKernel->SetArgBuffer(i++, pSatGaussParams, OxaInOut::InOut));
    // The same array serves as global and local size, which makes a single work-group of 8 x 32 =
    // 256 items. All of them can therefore share local memory and meet at barriers; a larger
    // global size alone would start further groups that cannot.
    const qor_size size[3] = {8, 32, 1};
    OXA_CHECKED(L"pKernel->Execute(2, 0, pGlobalThreads, pLocalThreads)", pKernel->Execute(2, nullptr, size, size));
    return OxaResult::Ok;
}

// Last step of the analysis: turns the model buffers written by FindGauss into the UV correction
// table, so it must run after the fit for the same frame.
OxaResult SkinToneGenerateLUTCL::GenerateLUT(OxaBuffer* outputLUT, OxaBuffer* histograms, oxa_uint32 scaleFactor,
                                             oxa_int32 outputPitch, oxa_float gain, OxaBuffer* pLumaFactor,
                                             OxaBuffer* pHueGauss, OxaBuffer* pSatGauss) {
    if (!CmPresent(outputLUT, histograms, pLumaFactor, pHueGauss, pSatGauss)) return OxaResult::InvalidPointer;
    OxaKernel* pKernel = Kernel(m_pDevice, OXA_KERNEL_ID(SkinToneUVCorrection),
                                L"pKernel = m_pDevice->GetKernel( OXA_KERNEL_ID(SkinToneUVCorrection))");
    if (!pKernel) return OxaResult::Fail;
    OXA_CHECKED(L"pKernel->SetArgBuffer(0, outputLUT)",
                pKernel->SetArgBuffer(0, outputLUT, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgBuffer(1, histograms)",
                pKernel->SetArgBuffer(1, histograms, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgInt(2, scaleFactor)", pKernel->SetArgInt(2, scaleFactor));
    // Converts the row pitch from bytes to four-byte elements; 512 bytes become 128. A pitch that
    // is not a multiple of four would be cut down.
    OXA_CHECKED(L"pKernel->SetArgInt(3, outputPitch / 4)", pKernel->SetArgInt(3, outputPitch / 4));
    OXA_CHECKED(L"pKernel->SetArgFloat(4, gain)", pKernel->SetArgFloat(4, gain));
    OXA_CHECKED(L"pKernel->SetArgBuffer(5, pLumaFactor)",
                pKernel->SetArgBuffer(5, pLumaFactor, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgBuffer(6, pHueGauss)",
                pKernel->SetArgBuffer(6, pHueGauss, OxaInOut::InOut));
    OXA_CHECKED(L"pKernel->SetArgBuffer(7, pSatGauss)",
                pKernel->SetArgBuffer(7, pSatGauss, OxaInOut::InOut));
    // 128 x 256 gives 32,768 work-items for a table of 65,536 entries, so each item accounts for
    // two neighbouring entries of a row.
    const qor_size global[3] = {128, 256, 1};
    const qor_size local[3] = {32, 8, 1};
    OXA_CHECKED(L"pKernel->Execute(2, 0, pGlobalThreads, pLocalThreads)",
                pKernel->Execute(2, nullptr, global, local));
    return OxaResult::Ok;
}

}  // namespace oxa
