// CadenceDetectCPU: the field statistics on every row and column of locked planes.
#include <algorithm>

#include "features/deinterlace/cadence_stats.cl.h"
#include "features/deinterlace/cadence_units.h"
#include "features/deinterlace/deinterlace_support.h"
#include "oxa/cpu/matrix2d_accessor.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"CadenceDetectCPU";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/cadencedetectcpu";

using FieldView = OxaMatrix2DAccessor<const oxa_uint8, AddressStrait>;

// Size is common to the three fields, but pitch comes from each image, so planes with different
// row strides can be compared.
FieldView ViewOf(OxaImage* image, const OxaLockedMemory<OxaImage>& locked, const CadenceFieldSize& size) {
    return FieldView(size.width, size.height, image->GetPitch(), locked.Data());
}

// The statistics buffer locked for host access while it lives.
class LockedStatistics {
public:
    // Relies on members being initialised in declaration order: m_data first becomes null, then
    // the Lock call that initialises m_result writes the address into it. Declaring m_result above
    // m_data would let the null initialiser erase that address.
    explicit LockedStatistics(OxaBuffer* buffer)
        : m_buffer(buffer), m_result(buffer->Lock(OxaLock::ReadWrite, reinterpret_cast<void**>(&m_data))) {
        // A null m_data means "not locked", which keeps Unlock and the destructor from releasing a
        // lock that was not obtained.
        if (m_result != OxaResult::Ok) m_data = nullptr;
    }
    ~LockedStatistics() { Unlock(); }
    // A copy would hold the same address and unlock the buffer a second time.
    LockedStatistics(const LockedStatistics&) = delete;
    LockedStatistics& operator=(const LockedStatistics&) = delete;

    OxaResult LockResult() const { return m_result; }
    oxa_uint32* Data() const { return m_data; }
    OxaResult Unlock() {
        if (!m_data) return OxaResult::Ok;
        // Cleared before the call, so the destructor does not repeat an unlock, even one that
        // failed.
        m_data = nullptr;
        return m_buffer->Unlock();
    }

private:
    // Borrowed, not owned: the buffer must outlive this object, whose destructor may still unlock
    // it.
    OxaBuffer* m_buffer;
    oxa_uint32* m_data = nullptr;
    OxaResult m_result;
};

}  // namespace

OxaResult CadenceDetectCPU::CadenceFeatureExtracting(OxaImage* pPrevField, OxaImage* pCurrField,
                                                     OxaImage* pNextField, oxa_int32 isOddField,
                                                     OxaBuffer* pDetectionResult) {
    const OxaResult checked =
        CadenceCheckDetectArguments(pPrevField, pCurrField, pNextField, pDetectionResult, kFile, kFacility);
    if (checked != OxaResult::Ok) return checked;
    OxaLockedMemory<OxaImage> prev(pPrevField, OxaLock::Read);
    OXA_CHECKED(L"pPrevField->Lock(OxaLock::Read, (void**)&pPrev)", prev.LockResult());
    OxaLockedMemory<OxaImage> curr(pCurrField, OxaLock::Read);
    OXA_CHECKED(L"pCurrField->Lock(OxaLock::Read, (void**)&pCurr)", curr.LockResult());
    OxaLockedMemory<OxaImage> next(pNextField, OxaLock::Read);
    OXA_CHECKED(L"pNextField->Lock(OxaLock::Read, (void**)&pNext)", next.LockResult());
    LockedStatistics stats(pDetectionResult);
    OXA_CHECKED(L"pDetectionResult->Lock(OxaLock::ReadWrite, (void**)&pResult)",
                stats.LockResult());
    // Picks the first null pointer so that the trace names the plane or buffer concerned.
    const wchar_t* missing = !prev.Data()    ? L"pPrev != NULL"
                             : !curr.Data()  ? L"pCurr != NULL"
                             : !next.Data()  ? L"pNext != NULL"
                             : !stats.Data() ? L"pResult != NULL"
                                             : nullptr;
    if (missing) {
        OxaTraceCondition(kFile, __LINE__, kFacility, missing);
        return OxaResult::Fail;
    }
    const CadenceFieldSize size = CadenceMeasuredSize(pPrevField, pCurrField, pNextField);
    const FieldView p = ViewOf(pPrevField, prev, size);
    const FieldView c = ViewOf(pCurrField, curr, size);
    const FieldView n = ViewOf(pNextField, next, size);
    // Both sums touch x - 1 and x + 1, which is why the column loop leaves out the first and last
    // column.
    const auto sum3 = [](const FieldView& f, oxa_int32 x, oxa_int32 r) { return f(x - 1, r) + f(x, r) + f(x + 1, r); };
    const auto sum121 = [](const FieldView& f, oxa_int32 x, oxa_int32 r) {
        return f(x - 1, r) + 2 * f(x, r) + f(x + 1, r);
    };
    // The maximum continues from the value in the buffer and the counts are added to it at the
    // end, so results accumulate over calls until the caller zeroes the buffer.
    oxa_uint32 maxDiff = stats.Data()[0];
    oxa_uint32 diffCount = 0;
    oxa_uint32 combCount = 0;
    // Rows i - 1 and i + 1 must exist. Three rows leave just row 1 to measure; with fewer the loop
    // does not run and the statistics keep their values.
    for (oxa_int32 i = 1; i <= size.height - 2; ++i) {
        // The current field has the other parity, so its lines fall between those of the next
        // field. Around row i they are rows i and i + 1 when isOddField is set, otherwise i - 1
        // and i.
        const oxa_int32 c1 = isOddField ? i : i - 1;
        for (oxa_int32 x = 1; x <= size.width - 2; ++x) {
            // The last five sums go from top to bottom in frame order, alternating next and
            // current field; swapping any of them would change what is compared as neighbouring
            // lines.
            const int m = cad_measure(sum121(p, x, i), sum121(n, x, i), sum3(n, x, i - 1), sum3(c, x, c1),
                                      sum3(n, x, i), sum3(c, x, c1 + 1), sum3(n, x, i + 1));
            // The result packs three values: bit 0 is the comb flag, bit 1 the difference flag,
            // the rest the magnitude. For example 43 means both flags set and a magnitude of 10.
            combCount += static_cast<oxa_uint32>(m & 1);
            diffCount += static_cast<oxa_uint32>((m >> 1) & 1);
            maxDiff = std::max(maxDiff, static_cast<oxa_uint32>(m >> 2));
        }
    }
    // The order maximum, difference count, comb count is the one in which
    // CadenceDetectFilter::Detect reads the copied buffer.
    stats.Data()[0] = maxDiff;
    stats.Data()[1] += diffCount;
    stats.Data()[2] += combCount;
    OXA_CHECKED(L"pDetectionResult->Unlock()", stats.Unlock());
    OXA_CHECKED(L"pNextField->Unlock()", next.Unlock());
    OXA_CHECKED(L"pCurrField->Unlock()", curr.Unlock());
    OXA_CHECKED(L"pPrevField->Unlock()", prev.Unlock());
    return OxaResult::Ok;
}

}  // namespace oxa
