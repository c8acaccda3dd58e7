// Device buffers of colour matrices, one per distinct 48-byte matrix.
#pragma once

#include "features/blt/color_conversion.h"
#include "oxa/device.h"

constexpr oxa::oxa_uint64 BltMatrixCacheCapacity = 255;

struct CscMatrixCacheEntry {
    float matrix[BltMatrixFloats];
    oxa::OxaBuffer* cscMatrix;
};

class CscMatrixCache {
public:
    CscMatrixCache() { Clear(); }
    ~CscMatrixCache() { Clear(); }
    CscMatrixCache(const CscMatrixCache&) = delete;
    CscMatrixCache& operator=(const CscMatrixCache&) = delete;

    // The buffer holding key, acquired: a cached one, else a new one uploaded
    // from key. A full cache is emptied first. allocCall and uploadCall are
    // the texts traced when the allocation or the upload fails.
    oxa::OxaResult Get(oxa::OxaDevice* device, const float key[BltMatrixFloats], const wchar_t* allocCall,
                       const wchar_t* uploadCall, oxa::OxaBuffer** out);
    // Releases every buffer; the count becomes 0.
    void Clear();
    oxa::oxa_uint64 GetCount() const { return m_count; }

private:
    CscMatrixCacheEntry m_entries[BltMatrixCacheCapacity];
    oxa::oxa_uint64 m_count = 0;
};
