/*
 * Finds or creates a device buffer for a matrix by linear search over a fixed array. The cache
 * owns one reference per counted entry, and each successful Get gives the caller another.
 */
#include "features/blt/csc_matrix_cache.h"

#include <cstring>

#include "oxa/trace.h"

namespace {
const wchar_t kFilterFile[] = L"impl/components/VideoProcessor/features/blt/bltfilter";
}  // namespace

oxa::OxaResult CscMatrixCache::Get(oxa::OxaDevice* device, const float key[BltMatrixFloats],
                                   const wchar_t* allocCall, const wchar_t* uploadCall, oxa::OxaBuffer** out) {
    for (oxa::oxa_uint64 i = 0; i < m_count; ++i) {
        CscMatrixCacheEntry& entry = m_entries[i];
        // The comparison is bytewise, so 0.0 and -0.0 count as different keys.
        if (entry.cscMatrix && std::memcmp(entry.matrix, key, sizeof(entry.matrix)) == 0) {
            entry.cscMatrix->Acquire();
            *out = entry.cscMatrix;
            return oxa::OxaResult::Ok;
        }
    }
    // Buffers already handed out survive this, because their holders have references of their own.
    if (m_count == BltMatrixCacheCapacity) Clear();
    // The slot stays outside the count until the upload succeeds, so after a failure the next miss
    // simply reuses it.
    CscMatrixCacheEntry& entry = m_entries[m_count];
    std::memcpy(entry.matrix, key, sizeof(entry.matrix));
    oxa::OxaResult result =
        device->AllocBuffer(oxa::OxaMemoryFlags::HostWriteOnly, sizeof(entry.matrix), &entry.cscMatrix);
    if (result != oxa::OxaResult::Ok) {
        entry.cscMatrix = nullptr;
        oxa::OxaTraceResult(kFilterFile, __LINE__, L"BltFilter", result, allocCall);
        return result;
    }
    result = entry.cscMatrix->CopyFromHost(oxa::OxaSync::NonBlocking, sizeof(entry.matrix), entry.matrix);
    if (result != oxa::OxaResult::Ok) {
        entry.cscMatrix->Release();
        entry.cscMatrix = nullptr;
        oxa::OxaTraceResult(kFilterFile, __LINE__, L"BltFilter", result, uploadCall);
        return result;
    }
    ++m_count;
    entry.cscMatrix->Acquire();
    *out = entry.cscMatrix;
    return oxa::OxaResult::Ok;
}

void CscMatrixCache::Clear() {
    // The constructor also calls this; the count is already 0 then, so no uninitialised pointer is
    // read.
    for (oxa::oxa_uint64 i = 0; i < m_count; ++i) {
        if (m_entries[i].cscMatrix) m_entries[i].cscMatrix->Release();
    }
    std::memset(m_entries, 0, sizeof(m_entries));
    m_count = 0;
}
