// BltFilter's cached matrices and coefficient tables, and Reset.
#include <cstring>

#include "features/blt/blt_filter.h"
#include "features/blt/units/blt_unit_support.h"

using namespace oxa;

namespace {

const wchar_t kFacility[] = L"BltFilter";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/blt/bltfilter";

// Taking the pointer by reference lets the member itself become null, which the two table getters
// read as "allocate and upload again". A null pointer is accepted.
void ReleaseImage(OxaImage*& image) {
    if (image) image->Release();
    image = nullptr;
}

}  // namespace

// The cache key is the finished matrix, not the settings, so different settings that yield the
// same twelve floats share one buffer. A null or unknown range does not fail here:
// FillConversionTable traces it and uses its first row.
OxaResult BltFilter::GetCSCMatrix(oxa_float brightness, oxa_float contrast, oxa_float hue, oxa_float saturation,
                                  const oxa_int32* range, OxaBuffer** out) {
    float table[BltMatrixFloats], cscMatrix[BltMatrixFloats];
    FillConversionTable(brightness, contrast, hue, saturation, range, table);
    BltForwardMatrix(table, cscMatrix);
    return m_cscMatrixCache.Get(
        GetDevice(), cscMatrix,
        L"GetDevice()->AllocBuffer( OxaMemoryFlags::HostWriteOnly, sizeof(cscMatrix), &m_cscMatrixCache[index].cscMatrix )",
        L"m_cscMatrixCache[index].cscMatrix->CopyFromHost( OxaSync::NonBlocking, sizeof(cscMatrix), cscMatrix )", out);
}

OxaResult BltFilter::GetCSCInvMatrix(oxa_float brightness, oxa_float contrast, oxa_float hue, oxa_float saturation,
                                     const oxa_int32* range, oxa_float gammaK, OxaBuffer** out) {
    float cscInvMatrix[BltMatrixFloats];
    // The null test comes before the dereference. Unlike GetCSCMatrix, this method refuses a range
    // outside 2 to 5, so the table filled below for gamma 1 never needs the fallback row.
    if (!range || !BltInverseMatrix(*range, cscInvMatrix)) return OxaResult::InvalidArgument;
    // At gamma 1 nothing nonlinear sits between the two conversions, so they fold into one
    // YUV-to-VUY matrix that carries the colour settings. For another gamma the buffer holds the
    // plain inverse and the four settings have no effect on it.
    if (gammaK == 1.0f) {
        float table[BltMatrixFloats], forward[BltMatrixFloats], inverse[BltMatrixFloats];
        FillConversionTable(brightness, contrast, hue, saturation, range, table);
        BltForwardMatrix(table, forward);
        // BltComposedMatrix writes its result while still reading its inputs, so the inverse needs
        // a copy of its own before cscInvMatrix becomes the output.
        std::memcpy(inverse, cscInvMatrix, sizeof(inverse));
        BltComposedMatrix(inverse, forward, cscInvMatrix);
    }
    return m_cscInvMatrixCache.Get(
        GetDevice(), cscInvMatrix,
        L"GetDevice()->AllocBuffer( OxaMemoryFlags::HostWriteOnly, sizeof(cscInvMatrix), &m_cscInvMatrixCache[index].cscMatrix )",
        L"m_cscInvMatrixCache[index].cscMatrix->CopyFromHost( OxaSync::NonBlocking, sizeof(cscInvMatrix), cscInvMatrix )",
        out);
}

OxaResult BltFilter::GetBicubicTable(OxaImage** out) {
    if (!m_bicubicTable) {
        // The image is one row of single-byte pixels, so its width is the table's size in bytes,
        // four for each float.
        OXA_RETURN_IF_FAILED(GetDevice()->AllocImage( OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear, OxaMemoryFlags::None, static_cast<oxa_int>(BltBicubicTableSize*sizeof(oxa_float)), 1, &m_bicubicTable ));
        BuildBicubicTable(m_bicubicTableHost);
        const OxaResult uploaded = m_bicubicTable->CopyFromHost(OxaSync::NonBlocking, m_bicubicTableHost, BltBicubicTableSize*sizeof(oxa_float), BltBicubicTableSize*sizeof(oxa_float));
        if (uploaded != OxaResult::Ok) {
            OxaTraceResult(kFile, __LINE__, kFacility, uploaded, L"m_bicubicTable->CopyFromHost(OxaSync::NonBlocking, m_bicubicTableHost, BltBicubicTableSize*sizeof(oxa_float), BltBicubicTableSize*sizeof(oxa_float))");
            // Without this release the next call would find a non-null image and hand it out
            // although its upload had failed.
            ReleaseImage(m_bicubicTable);
            return uploaded;
        }
    }
    // The caller gets a reference of its own; the member keeps the first one until Reset.
    m_bicubicTable->Acquire();
    *out = m_bicubicTable;
    return OxaResult::Ok;
}

// The weights depend on the rectangles, so they are computed on each call and uploaded only when
// they differ from the last set. One image is kept and rewritten in place.
OxaResult BltFilter::GetLanczosTable(const BltRect& srcRect, const BltRect& dstRect, OxaImage** out) {
    float table[BltLanczosTableSize];
    BuildLanczosTable(srcRect, dstRect, table);
    const bool allocated = !m_lanczosTable;
    if (allocated) {
        OXA_RETURN_IF_FAILED(GetDevice()->AllocImage( OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear, OxaMemoryFlags::None, static_cast<oxa_int>(BltLanczosTableSize*sizeof(oxa_float)), 1, &m_lanczosTable ));
    }
    // A new image needs its upload even when the weights match, as after Reset, which leaves the
    // host copy as it was.
    if (allocated || std::memcmp(table, m_lanczosTableHost, sizeof(table)) != 0) {
        std::memcpy(m_lanczosTableHost, table, sizeof(table));
        const OxaResult uploaded = m_lanczosTable->CopyFromHost(OxaSync::NonBlocking, m_lanczosTableHost, BltLanczosTableSize*sizeof(oxa_float), BltLanczosTableSize*sizeof(oxa_float));
        if (uploaded != OxaResult::Ok) {
            OxaTraceResult(kFile, __LINE__, kFacility, uploaded, L"m_lanczosTable->CopyFromHost(OxaSync::NonBlocking, m_lanczosTableHost, BltLanczosTableSize*sizeof(oxa_float), BltLanczosTableSize*sizeof(oxa_float))");
            // The host copy already holds the new weights. Dropping the image forces the next call
            // through allocation, so the equal comparison cannot skip the upload.
            ReleaseImage(m_lanczosTable);
            return uploaded;
        }
    }
    m_lanczosTable->Acquire();
    *out = m_lanczosTable;
    return OxaResult::Ok;
}

OxaResult BltFilter::Reset() {
    ReleaseImage(m_bicubicTable);
    ReleaseImage(m_lanczosTable);
    m_cscMatrixCache.Clear();
    m_cscInvMatrixCache.Clear();
    return OxaResult::Ok;
}
