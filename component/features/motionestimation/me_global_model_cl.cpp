// SearchGlobalMotionModelSimpleKernelGPU: the coefficient record's scaling
// and the histogram search of the global motion vector.
#include <algorithm>

#include "features/motionestimation/me_kernels.h"
#include "features/motionestimation/me_unit_support.h"
#include "features/motionestimation/me_vector_units.h"
#include "features/shared/released_on_failure.h"
#include "oxa/device.h"
#include "oxa/kernel_lookup.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

// Finds a global motion vector by counting a vector field into a 2D histogram on the device and
// searching that histogram, and separately launches the scaling of a coefficient buffer.
// SearchModel does the whole path: HistogramFor prepares the cells, a kernel counts into them, and
// SearchCounted writes the outcome to globalCoeffs. A caller that counts by other means calls
// HistogramFor first and then SearchCounted with the same maxima. The buffers live in members
// across frames, and m_histogramCounted with the two counted maxima records whether the histogram
// holds counts not yet consumed by a search.
const wchar_t kFacility[] = L"SearchGlobalMotionModelSimpleKernelGPU";
const wchar_t kFile[] =
    L"impl/components/VideoProcessor/features/motionestimation/searchglobalmotionmodelsimplekernelgpu";

constexpr oxa_uint32 kMaxVector = 1024;

// The launch width of the model search for a maximum m: groups of 16 items
// standing for 15 cells each.
qor_size ModelSearchSize(oxa_uint32 m) { return (2 * m + 16 + ((2 * m + 1) >> 4)) / 16 * 16; }

// slot, kept across frames: a buffer of at least size bytes, allocated and
// zeroed again only when the kept one is missing or smaller; a failure is
// traced with text and leaves slot empty.
OxaResult KeptBuffer(OxaDevice* device, qor_size size, const wchar_t* text, OxaInterfacePtr<OxaBuffer>& slot) {
    // A kept buffer is returned with its old contents, so callers that need zeros must arrange
    // them. It may also be larger than size, since it never shrinks here.
    if (slot && slot->GetSize() >= size) return OxaResult::Ok;
    // The smaller buffer is let go before the new one is allocated, so the two do not occupy
    // memory together and a failed allocation finds the slot already empty.
    slot.Release();
    OXA_CHECKED(text, device->AllocBuffer(OxaMemoryFlags::None, size, &slot));
    OXA_CHECKED(text, ReleasedOnFailure(slot, slot->Zero()));
    return OxaResult::Ok;
}

// A step of the model search: a failed launch is traced once more and gives Fail.
OxaResult Launch(OxaKernel* pKernel, const qor_size global[3], const qor_size local[3]) {
    // The exact error from MEExecute is dropped here, so callers of the model search see Fail for
    // any launch problem.
    if (MEExecute(pKernel, global, local, kFile, kFacility) == OxaResult::Ok) return OxaResult::Ok;
    OxaTraceCondition(kFile, __LINE__, kFacility, L"OxaResult::Ok == err");
    return OxaResult::Fail;
}

// Maxima within 1..1024; a failure is traced.
bool ModelMaximaFit(oxa_uint32 maxHorz, oxa_uint32 maxVert) {
    // The upper bound keeps the later size arithmetic small: at 1024 a side has 2 * 1024 + 1 =
    // 2049 cells, and the full histogram takes 2049 * 2049 * 4 = 16793604 bytes. The lower bound
    // refuses a zero maximum.
    if (maxHorz >= 1 && maxHorz <= kMaxVector && maxVert >= 1 && maxVert <= kMaxVector) return true;
    OxaTraceCondition(kFile, __LINE__, kFacility, L"maxHorz and maxVert are 1..1024");
    return false;
}

}  // namespace


// Runs as a single work item that updates both buffers in place, with level passed through to the
// kernel. It touches none of the histogram state, so it may be called between HistogramFor and
// SearchCounted. The launch result is returned as it is, not folded into Fail as in the model
// search.
OxaResult SearchGlobalMotionModelSimpleKernelGPU::ScaleCoefficients(OxaBuffer* globalCoeffs, OxaBuffer* sceneChange,
                                                                     oxa_uint32 level) {
    static const oxa_uint64 kernelId = OXA_KERNEL_ID(GlobalModelCoeffsLastLevel);
    OxaKernel* pKernel = OxaGetKernelOrTrace(
        m_pDevice, kernelId, kFile, __LINE__, kFacility,
        L"pKernel = m_pDevice->GetKernel( OXA_KERNEL_ID( GlobalModelCoeffsLastLevel ) )");
    if (!pKernel) return OxaResult::Fail;
    const OxaResult checked = MECheckBuffers(kFile, kFacility, {globalCoeffs, sceneChange}, 8);
    if (checked != OxaResult::Ok) return checked;
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer(0, globalCoeffs, OxaInOut::InOut));
    OXA_RETURN_IF_FAILED(pKernel->SetArgBuffer(1, sceneChange, OxaInOut::InOut));
    OXA_RETURN_IF_FAILED(pKernel->SetArgInt(2, level));
    const qor_size one[3] = {1, 1, 1};
    return MEExecute(pKernel, one, one, kFile, kFacility);
}

// Hands out the histogram for maxima of 1..1024, ready to be counted into. A side has one cell per
// value from -max to max, so maxima 64 and 32 give 129 x 65 cells and 129 * 65 * 4 = 33540 bytes.
// The pointer in out is still owned by m_histogram: a later call with larger maxima can release
// that buffer, so it should not be kept across calls.
OxaResult SearchGlobalMotionModelSimpleKernelGPU::HistogramFor(oxa_uint32 maxHorz, oxa_uint32 maxVert,
                                                               MEModelHistogram* out) {
    if (!out) return OxaResult::InvalidArgument;
    *out = MEModelHistogram{};
    // Forgetting the old maxima before any check means that after a failure below, SearchCounted
    // refuses every pair within 1..1024 instead of searching stale counts.
    m_countedHorz = m_countedVert = 0;
    if (!ModelMaximaFit(maxHorz, maxVert)) return OxaResult::InvalidArgument;
    const oxa_int32 horzHistSize = static_cast<oxa_int32>(2 * maxHorz + 1);
    const oxa_int32 vertHistSize = static_cast<oxa_int32>(2 * maxVert + 1);
    // The histogram is counted into, so it starts from zero every search: the
    // search's last group zeroes the cells it counted, and the host zeroes it
    // only after counts that no search zeroed.
    OXA_RETURN_IF_FAILED(KeptBuffer(m_pDevice, static_cast<qor_size>(horzHistSize) * vertHistSize * 4,
                                    L"m_pDevice->AllocBuffer(OxaMemoryFlags::None, horzHistSize * "
                                    L"vertHistSize * sizeof(oxa_float), &histogramHolder)",
                                    m_histogram));
    // The flag is still set when an earlier histogram was handed out but no search finished, for
    // example after a failed launch. Leftover counts would otherwise add to the new ones.
    if (m_histogramCounted) OXA_CHECKED(L"histogramHolder->Zero()", m_histogram->Zero());
    // Set before anything is counted, because from here on the caller may write to the buffer at
    // any time. If it never does, the only cost is one extra zeroing next time.
    m_histogramCounted = true;
    m_countedHorz = maxHorz;
    m_countedVert = maxVert;
    *out = MEModelHistogram{m_histogram.Get(), static_cast<oxa_int32>(maxHorz), static_cast<oxa_int32>(maxVert),
                            horzHistSize, false};
    return OxaResult::Ok;
}

// Counts vectors into the histogram and searches it in the same call. The arguments are checked
// before HistogramFor, so a refused call leaves the histogram state as it was, unless the maxima
// are what is refused.
OxaResult SearchGlobalMotionModelSimpleKernelGPU::SearchModel(OxaImage* vectors, oxa_uint32 maxHorz,
                                                              oxa_uint32 maxVert, OxaBuffer* globalCoeffs) {
    static const oxa_uint64 histogramId = OXA_KERNEL_ID(Build2DHistogram);
    OxaKernel* pHistogram = OxaGetKernelOrTrace(m_pDevice, histogramId, kFile, __LINE__, kFacility,
                                                L"pKernel = m_pDevice->GetKernel( OXA_KERNEL_ID( Build2DHistogram ) )");
    if (!pHistogram) return OxaResult::Fail;
    if (!vectors) {
        OxaTraceNull(kFile, __LINE__, kFacility, L"pVectors");
        return OxaResult::Fail;
    }
    const OxaResult checked = MECheckBuffers(kFile, kFacility, {globalCoeffs}, 8);
    if (checked != OxaResult::Ok) return checked;
    // The pitch is later divided by 4 to count texels rather than bytes, which holds only for
    // 4-byte texels.
    if (vectors->GetPixelSize() != 4) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"pVectors has 4-byte texels");
        return OxaResult::InvalidArgument;
    }
    MEModelHistogram histogram;
    OXA_RETURN_IF_FAILED(HistogramFor(maxHorz, maxVert, &histogram));
    const qor_size width = static_cast<qor_size>(vectors->GetWidth()), height = static_cast<qor_size>(vectors->GetHeight());
    const qor_size histLocal[3] = {16, 8, 1};
    const qor_size histGlobal[3] = {OxaRoundUp(width, 16), OxaRoundUp(height, 8), 1};
    // One 4-byte sum per group of 16 x 8 vectors: a 120 x 68 field launches 128 x 72 items, which
    // is 8 * 9 = 72 groups and 288 bytes. The minimum of 1 keeps the buffer size from being zero
    // for an empty field.
    const qor_size numWorkGroups = std::max<qor_size>(1, histGlobal[0] / 16 * (histGlobal[1] / 8));
    OXA_RETURN_IF_FAILED(KeptBuffer(m_pDevice, 4 * numWorkGroups,
                                    L"m_pDevice->AllocBuffer(OxaMemoryFlags::None, sizeof(oxa_uint) "
                                    L"* numWorkGroups, &pSumWeightBuffer)",
                                    m_sumWeight));
    OXA_RETURN_IF_FAILED(pHistogram->SetArgImageAsBuffer(0, vectors, OxaInOut::In));
    OXA_RETURN_IF_FAILED(pHistogram->SetArgBuffer(1, m_histogram, OxaInOut::InOut));
    OXA_RETURN_IF_FAILED(pHistogram->SetArgBuffer(2, m_sumWeight, OxaInOut::Out));
    OXA_RETURN_IF_FAILED(pHistogram->SetArgInt(3, maxHorz));
    OXA_RETURN_IF_FAILED(pHistogram->SetArgInt(4, maxVert));
    OXA_RETURN_IF_FAILED(pHistogram->SetArgInt(5, histogram.pitch));
    OXA_RETURN_IF_FAILED(pHistogram->SetArgInt(6, vectors->GetWidth()));
    OXA_RETURN_IF_FAILED(pHistogram->SetArgInt(7, vectors->GetHeight()));
    OXA_RETURN_IF_FAILED(pHistogram->SetArgInt(8, vectors->GetPitch() / 4));
    // On failure m_histogramCounted stays set, so whatever was partly counted is zeroed by the
    // next HistogramFor.
    if (Launch(pHistogram, histGlobal, histLocal) != OxaResult::Ok) return OxaResult::Fail;
    return SearchCounted(maxHorz, maxVert, globalCoeffs);
}

// Searches counts already in m_histogram and updates globalCoeffs. It repeats the buffer check of
// SearchModel because it can also follow a bare HistogramFor.
OxaResult SearchGlobalMotionModelSimpleKernelGPU::SearchCounted(oxa_uint32 maxHorz, oxa_uint32 maxVert,
                                                                OxaBuffer* globalCoeffs) {
    static const oxa_uint64 searchId = OXA_KERNEL_ID(SearchGlobalMotionModelSimple);
    OxaKernel* pSearch = OxaGetKernelOrTrace(
        m_pDevice, searchId, kFile, __LINE__, kFacility,
        L"pKernel = m_pDevice->GetKernel( OXA_KERNEL_ID( SearchGlobalMotionModelSimple ) )");
    if (!pSearch) return OxaResult::Fail;
    const OxaResult checked = MECheckBuffers(kFile, kFacility, {globalCoeffs}, 8);
    if (checked != OxaResult::Ok) return checked;
    // The maxima fix the row length and the centre of the histogram, so other values would read
    // the cells at wrong positions. The flag also stops a second search of counts that a finished
    // one has consumed.
    if (!m_histogramCounted || maxHorz != m_countedHorz || maxVert != m_countedVert) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"the histogram was counted for maxHorz, maxVert");
        return OxaResult::Fail;
    }
    const oxa_int32 horzHistSize = static_cast<oxa_int32>(2 * maxHorz + 1);
    const oxa_int32 vertHistSize = static_cast<oxa_int32>(2 * maxVert + 1);
    // The completion count is zeroed once and set back by the search's last
    // group, and the groups' slots are written before they are read; the sum
    // is an argument the search does not read.
    OXA_RETURN_IF_FAILED(KeptBuffer(m_pDevice, 4,
                                    L"m_pDevice->AllocBuffer(OxaMemoryFlags::None, sizeof(oxa_uint) "
                                    L"* numWorkGroups, &pSumWeightBuffer)",
                                    m_sumWeight));
    // One slot (count, position) per group of the search, however many there are.
    const qor_size searchLocal[3] = {16, 16, 1};
    // Maxima 64 and 32 give 144 x 80 items: (128 + 16 + 8) / 16 is 9 groups across and (64 + 16 +
    // 4) / 16 is 5 down, 45 in all.
    const qor_size searchGlobal[3] = {ModelSearchSize(maxHorz), ModelSearchSize(maxVert), 1};
    const qor_size groups = searchGlobal[0] / 16 * (searchGlobal[1] / 16);
    OXA_RETURN_IF_FAILED(KeptBuffer(m_pDevice, sizeof(oxa_uint32),
                                    L"m_pDevice->AllocBuffer(OxaMemoryFlags::None, "
                                    L"sizeof(oxa_uint), &numGroupsHolder)",
                                    m_completed));
    // Each slot takes 8 bytes, and at least 256 slots are allocated, so 45 groups still get 2048
    // bytes. Maxima of 1024 need 137 * 137 = 18769 slots, well past that minimum.
    OXA_RETURN_IF_FAILED(KeptBuffer(m_pDevice, 2 * sizeof(oxa_uint32) * std::max<qor_size>(groups, 256),
                                    L"m_pDevice->AllocBuffer(OxaMemoryFlags::None, sizeof(oxa_uint) "
                                    L"* localWorkSize[0] * localWorkSize[1], &maxGroupsHolder)",
                                    m_slots));
    OXA_RETURN_IF_FAILED(pSearch->SetArgBuffer(0, m_histogram, OxaInOut::InOut));
    OXA_RETURN_IF_FAILED(pSearch->SetArgBuffer(1, m_completed, OxaInOut::InOut));
    OXA_RETURN_IF_FAILED(pSearch->SetArgBuffer(2, m_slots, OxaInOut::InOut));
    OXA_RETURN_IF_FAILED(pSearch->SetArgBuffer(3, globalCoeffs, OxaInOut::InOut));
    OXA_RETURN_IF_FAILED(pSearch->SetArgBuffer(4, m_sumWeight, OxaInOut::InOut));
    OXA_RETURN_IF_FAILED(pSearch->SetArgInt(5, horzHistSize));
    OXA_RETURN_IF_FAILED(pSearch->SetArgInt(6, vertHistSize));
    // The same value as argument 5, here as the row pitch: rows are packed without padding,
    // matching the pitch HistogramFor reports to whoever counts.
    OXA_RETURN_IF_FAILED(pSearch->SetArgInt(7, horzHistSize));
    OXA_RETURN_IF_FAILED(pSearch->SetArgInt(8, maxHorz));
    OXA_RETURN_IF_FAILED(pSearch->SetArgInt(9, maxVert));
    if (Launch(pSearch, searchGlobal, searchLocal) != OxaResult::Ok) return OxaResult::Fail;
    // Reached only after a successful launch, whose last group zeroed the counted cells. Clearing
    // the flag lets the next HistogramFor skip the host's zeroing, and new counts are needed
    // before another search.
    m_histogramCounted = false;
    m_countedHorz = m_countedVert = 0;
    return OxaResult::Ok;
}

}  // namespace oxa
