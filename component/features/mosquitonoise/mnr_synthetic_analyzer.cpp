/*
 * Judges from luma histograms whether recent frames look computer-generated. Each call to Analyze
 * fills one of two histogram buffers on the device and reads back the other, which the call before
 * filled, so the verdict runs one frame behind. The parity of computeCount picks the buffer for
 * both steps, which is why they must run in this order and before the count moves. The peak test
 * turns a histogram into 0 or 1, and a ring of four such flags is averaged into the result.
 */
#include "features/mosquitonoise/mnr_synthetic_analyzer.h"

#include <algorithm>
#include <cstring>

#include "features/dynamiccontrast/dc_histogram_kernel.h"
#include "features/shared/histogram_grid.h"
#include "oxa/kernel_lookup.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"SythethicAnalyzer";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/compressionartifactsremoval/mnrsynthethicanalyzer";

}  // namespace

// The first call only computes: no earlier histogram exists yet, so *pResult keeps the caller's
// value, which should therefore be set beforehand. The count is raised last because both steps
// derive their buffer index from it.
OxaResult MNRSynthethicAnalyzer::Analyze(OxaFrame* pSurface, OxaDevice* pDevice, oxa_float* pResult) {
    OXA_CHECKED(L"ComputeHistogram(pSurface, pDevice)", ComputeHistogram(pSurface, pDevice));
    if (computeCount > 0) OXA_CHECKED(L"AnalyzeHistogram(pResult)", AnalyzeHistogram(pResult));
    ++computeCount;
    return OxaResult::Ok;
}

OxaResult MNRSynthethicAnalyzer::ComputeHistogram(OxaFrame* pSurface, OxaDevice* pDevice) {
    const oxa_uint32 histogram2ComputeIdx = computeCount % 2;
    // A reference to the member slot, so the allocation below lands in m_pHistogram itself and
    // survives until the next call reads it.
    OxaInterfacePtr<OxaBuffer>& histogram = m_pHistogram[histogram2ComputeIdx];
    histogram.Release();
    OXA_CHECKED(L"pDevice->AllocBuffer(OxaMemoryFlags::ReadWrite, HistogramBinsCount*sizeof(oxa_uint), "
                L"&m_pHistogram[histogram2ComputeIdx])",
                pDevice->AllocBuffer(OxaMemoryFlags::ReadWrite, HistogramBinsCount * sizeof(oxa_uint32),
                                     &histogram));
    void* pHistogramHostMem = nullptr;
    OXA_CHECKED(L"m_pHistogram[histogram2ComputeIdx]->Lock(OxaLock::Write, "
                L"reinterpret_cast<void**>(&pHistogramHostMem))",
                histogram->Lock(OxaLock::Write, &pHistogramHostMem));
    // The kernel receives this buffer as InOut, so the bins are zeroed first to keep old memory
    // contents out of the counts. The lock is given back before the kernel is started.
    std::memset(pHistogramHostMem, 0, HistogramBinsCount * sizeof(oxa_uint32));
    OXA_CHECKED(L"m_pHistogram[histogram2ComputeIdx]->Unlock()", histogram->Unlock());
    OxaKernel* pKernel = OxaGetKernelOrTrace(pDevice, OXA_KERNEL_ID(DCHistogram), kFile, __LINE__, kFacility,
                                             L"pKernel = pDevice->GetKernel( OXA_KERNEL_ID( DCHistogram ))");
    if (!pKernel) return OxaResult::Fail;
    qor_size sizeLocal[3] = {8, 8, 1};
    OXA_CHECKED(L"pKernel->GetCompileWorkgroupSize(sizeLocal)", pKernel->GetCompileWorkgroupSize(sizeLocal));
    OxaImage* planeY = pSurface->GetPlane(OxaPlaneId::PlaneY);
    OXA_CHECKED(L"pKernel->SetArgBuffer(0, m_pHistogram[histogram2ComputeIdx].Get())",
                pKernel->SetArgBuffer(0, histogram.Get(), OxaInOut::InOut));
    // Viewing the one-byte luma plane as RGBA bytes lets one texel carry four neighbouring luma
    // samples.
    OXA_CHECKED(L"pKernel->SetArgImageAs(1, planeY, OxaChannelOrder::RGBA, OxaChannelType::UnsignedInt8, OxaInOut::In)",
                pKernel->SetArgImageAs(1, planeY, OxaChannelOrder::RGBA, OxaChannelType::UnsignedInt8, OxaInOut::In));
    OXA_CHECKED(L"pKernel->SetArgInt ( 2, 0)", pKernel->SetArgInt(2, oxa_int32{0}));
    OXA_CHECKED(L"pKernel->SetArgInt ( 3, 0)", pKernel->SetArgInt(3, oxa_int32{0}));
    const oxa_uint32 paramDim = 3;
    qor_size sizeGlobal[3];
    HistogramGrid(planeY->GetHeight(), 0, sizeLocal, sizeGlobal);
    OXA_CHECKED(L"pKernel->Execute(paramDim, NULL, sizeGlobal, sizeLocal)",
                pKernel->Execute(paramDim, nullptr, sizeGlobal, sizeLocal));
    return OxaResult::Ok;
}

OxaResult MNRSynthethicAnalyzer::AnalyzeHistogram(oxa_float* pResult) {
    oxa_uint32 bins[HistogramBinsCount];
    // This is the slot ComputeHistogram did not just fill: with computeCount 3 it wrote slot 1, so
    // slot 0 is read. The slot is null when this method is called before two histograms have been
    // computed.
    OxaBuffer* previous = m_pHistogram[1 - computeCount % 2].Get();
    if (!previous) {
        OxaTraceNull(kFile, __LINE__, kFacility, L"m_pHistogram[1 - histogram2ComputeIdx]");
        return OxaResult::Fail;
    }
    OXA_CHECKED(L"m_pHistogram[1 - histogram2ComputeIdx]->CopyToHost(OxaSync::Blocking, sizeof(bins), bins)",
                previous->CopyToHost(OxaSync::Blocking, sizeof(bins), bins));
    // The newest flag replaces the oldest of four. Flags 1, 1, 0, 1 give 0.75; slots not yet
    // filled count as 0, so a first synthetic histogram gives only 0.25.
    flags[flagIndex] = LooksSynthetic(bins);
    *pResult = static_cast<oxa_float>(flags[0] + flags[1] + flags[2] + flags[3]) * 0.25f;
    flagIndex = (flagIndex + 1) % 4;
    return OxaResult::Ok;
}

// A peak opens where a bin exceeds both a sixth of the largest bin and six times its left
// neighbour, and closes after a sixfold drop. With 600 pixels each in bins 40 and 60 and nothing
// elsewhere, both peaks are 1 wide, the mean is 1 and the result is 1.
oxa_uint32 MNRSynthethicAnalyzer::LooksSynthetic(const oxa_uint32 bins[HistogramBinsCount]) {
    const oxa_float largest = static_cast<oxa_float>(*std::max_element(bins + 17, bins + HistogramBinsCount));
    bool inPeak = false;
    oxa_uint32 start = 0, previousStart = 0, peaks = 0, widthSum = 0;
    // The loop runs one step past the last bin so that a peak still open there is closed and its
    // width counted. Bin 16 serves only as the left neighbour of bin 17.
    for (oxa_uint32 i = 17; i <= HistogramBinsCount; ++i) {
        // Empty bins count as 1, so a rise out of an empty bin needs more than 6 pixels, and an
        // all-zero histogram opens no peak.
        const oxa_float cur = static_cast<oxa_float>(std::max(i < HistogramBinsCount ? bins[i] : 0u, 1u));
        const oxa_float prev = static_cast<oxa_float>(std::max(bins[i - 1], 1u));
        if (!inPeak) {
            if (i < HistogramBinsCount && cur > largest / 6.0f && cur / 6.0f > prev) {
                previousStart = start;
                start = i;
                ++peaks;
                inPeak = true;
            }
        } else if (i == HistogramBinsCount || (start > previousStart + 7 && prev > 6.0f * cur)) {
            widthSum += i - start;
            inPeak = false;
        }
    }
    if (peaks < 2) return 0;
    const oxa_float meanWidth = static_cast<oxa_float>(widthSum) / static_cast<oxa_float>(peaks);
    return meanWidth >= 1.0f && meanWidth <= 2.0f ? 1 : 0;
}

}  // namespace oxa
