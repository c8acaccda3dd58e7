// The CPU units of dynamic contrast, on locked host copies of planes and buffers.
#include <algorithm>

#include "features/dynamiccontrast/dynamic_contrast_units.h"
#include "features/shared/argument_checks.h"
#include "oxa/cpu/locked_memory.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"DynamicContrast";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/dynamiccontrastfilter/dynamiccontrastcpu";
constexpr oxa_uint32 kBins = OstrelDynamicContrastVer2Algorithm::GetNumBins();

}  // namespace

// Runs two 16-bit multiply-with-carry generators side by side, one seeded from each input. The
// result depends on the inputs alone, so a given position gets the same dither in each frame.
// Inputs 0 and 0 stay 0 through all the steps, so the first texel of row 0 gets no dither.
oxa_uint32 DcDither(oxa_uint32 hi, oxa_uint32 lo) {
    hi *= 362436069u;
    lo *= 521288629u;
    hi = 36969u * (hi >> 16);
    lo = 18273u * (lo >> 16);
    // Each step multiplies the low 16 bits and adds the high 16 bits as the carry. The largest
    // possible value, 36969 * 65535 + 65535 = 2422828950, still fits in 32 bits, so no carry is
    // lost.
    for (int n = 0; n < 5; ++n) {
        hi = 36969u * (hi & 0xFFFFu) + (hi >> 16);
        lo = 18273u * (lo & 0xFFFFu) + (lo >> 16);
    }
    // The shift leaves the low 16 bits of the first term zero, so the addition only joins the two
    // halves and cannot carry between them.
    return (hi << 16) + (lo & 0xFFFFu);
}

OxaResult GatherHistogramUnitCPU::GatherHistogram(OxaImage* inPlaneY, OxaBuffer* outHist, oxa_uint32 startX,
                                                  oxa_uint32 startY) {
    if (!ArgumentsPresent(kFile, kFacility, inPlaneY, outHist)) return OxaResult::InvalidPointer;
    OxaLockedMemory<OxaImage> in;
    OxaLockedMemory<OxaBuffer> out;
    OXA_CHECKED(L"inPlaneY->Lock(OxaLock::Read, (void**)&pInSrcData)", in.Lock(inPlaneY, OxaLock::Read));
    OXA_CHECKED(L"outHist->Lock(OxaLock::Write, (void**)&pOut)", out.Lock(outHist, OxaLock::Write));
    oxa_uint32* hist = out.As<oxa_uint32>();
    // The loop below only increments, so counts left from an earlier frame would add up without
    // this clearing.
    std::fill(hist, hist + kBins, 0u);
    const oxa_uint32 width = PlaneRowBytes(inPlaneY);
    const oxa_uint32 height = static_cast<oxa_uint32>(inPlaneY->GetHeight());
    const qor_size pitch = static_cast<qor_size>(inPlaneY->GetPitch());
    // A start at or past the plane's edge counts nothing and leaves a histogram of zeros; the
    // filter clamps both starts before it calls.
    for (oxa_uint32 y = startY; y < height; ++y) {
        const oxa_uint8* row = in.As<const oxa_uint8>() + y * pitch;
        for (oxa_uint32 x = startX; x < width; ++x) ++hist[row[x]];
    }
    OXA_CHECKED(L"inPlaneY->Unlock()", in.Unlock());
    OXA_CHECKED(L"outHist->Unlock()", out.Unlock());
    return OxaResult::Ok;
}

// Does the work on the host: copies the histogram in, runs m_algorithm on it, and copies the table
// and the gain back out. The model state buffer is left unnamed because the temporal model lives
// in m_algorithm here, which is why the filter has to call ResetModel besides zeroing that buffer.
OxaResult AdjustHistogramUnitCPU::AdjustHistogram(OxaBuffer* histogram, OxaBuffer* lut, OxaBuffer* uvGain,
                                                  oxa_uint32 totalPix, oxa_float strength, oxa_float linearStrength,
                                                  bool enableProtection, OxaBuffer*) {
    if (!ArgumentsPresent(kFile, kFacility, histogram, lut, uvGain)) return OxaResult::InvalidPointer;
    oxa_uint32 hostHist[kBins];
    OXA_CHECKED(L"histogram->CopyToHost(OxaSync::Blocking, sizeof(hostHist), hostHist)",
                histogram->CopyToHost(OxaSync::Blocking, sizeof(hostHist), hostHist));
    // The calls below take no histogram or pixel count as arguments, so both have to be stored in
    // m_algorithm first.
    m_algorithm.totalPix = totalPix;
    std::copy(hostHist, hostHist + kBins, m_algorithm.hist);
    m_algorithm.ComputeCurve(strength, linearStrength, enableProtection);
    m_algorithm.ComputeUVGain();
    m_algorithm.UpdateTemporalModel();
    const oxa_float* hostLut = m_algorithm.lut;
    // The size comes from the member because hostLut is a pointer, and its sizeof would be that of
    // the pointer rather than of the table.
    OXA_CHECKED(L"lut->CopyFromHost(OxaSync::Blocking, sizeof(hostLut), hostLut)",
                lut->CopyFromHost(OxaSync::Blocking, sizeof(m_algorithm.lut), hostLut));
    // Limits only the value handed to GainUV: a model gain of 1.35 is written as 1.2, while
    // m_algorithm keeps 1.35.
    const oxa_float hostGain = std::clamp(m_algorithm.uvGainModel, 0.8f, 1.2f);
    OXA_CHECKED(L"uvGain->CopyFromHost(OxaSync::Blocking, sizeof(hostGain), &hostGain)",
                uvGain->CopyFromHost(OxaSync::Blocking, sizeof(hostGain), &hostGain));
    return OxaResult::Ok;
}

OxaResult FloatLUTUnitCPU::FloatLUT(OxaBuffer* lut, OxaImage* inPlaneY, OxaImage* outPlaneY, oxa_uint32 startX,
                                    oxa_uint32 startY) {
    if (!ArgumentsPresent(kFile, kFacility, lut, inPlaneY, outPlaneY) ||
        !PlanesSameSize(inPlaneY, outPlaneY, kFile, kFacility))
        return OxaResult::InvalidArgument;
    OxaLockedMemory<OxaImage> in, out;
    OxaLockedMemory<OxaBuffer> table;
    OXA_CHECKED(L"inPlaneY->Lock(OxaLock::Read, (void**)&pInSrcData)", in.Lock(inPlaneY, OxaLock::Read));
    OXA_CHECKED(L"outPlaneY->Lock(OxaLock::Write, (void**)&pOutDstData)",
                out.Lock(outPlaneY, OxaLock::Write));
    OXA_CHECKED(L"lut->Lock(OxaLock::Read, (void**)&pLut)", table.Lock(lut, OxaLock::Read));
    const oxa_float* values = table.As<const oxa_float>();
    const oxa_uint32 width = PlaneRowBytes(inPlaneY);
    const oxa_uint32 height = static_cast<oxa_uint32>(inPlaneY->GetHeight());
    // The kernel's grid: texels across rounded up to its group of 32, 128 rows.
    const oxa_uint32 gridWidth = static_cast<oxa_uint32>(OxaRoundUp(OxaDivUp(width, 4), 32));
    for (oxa_uint32 y = startY; y < height; ++y) {
        const oxa_uint8* src = in.As<const oxa_uint8>() + y * static_cast<qor_size>(inPlaneY->GetPitch());
        oxa_uint8* dst = out.As<oxa_uint8>() + y * static_cast<qor_size>(outPlaneY->GetPitch());
        for (oxa_uint32 x = startX; x < width; ++x) {
            const oxa_uint32 texel = x / 4;
            // The two seeds number the texel along rows and along columns, and the pattern repeats
            // every 128 rows. With a width of 1000 the grid is 250 rounded up to 256 texels, so x
            // = 5, y = 130 gives texel 1 in row 2, seeds 513 and 130, and byte 1 of the result.
            const oxa_uint32 r = DcDither(gridWidth * (y % 128) + texel, texel * 128 + y % 128);
            const oxa_float dither = static_cast<oxa_float>((r >> (8 * (x % 4))) & 0xFFu) / 256.0f;
            // The dither is below 1 and the cast truncates, so the fraction of the table value
            // sets how often the result rounds up. For 100.25 the bytes from 192 upward give 101
            // and the others 100; a whole 100 stays 100.
            dst[x] = static_cast<oxa_uint8>(std::clamp(static_cast<int>(values[src[x]] + dither), 0, 255));
        }
    }
    OXA_CHECKED(L"inPlaneY->Unlock()", in.Unlock());
    OXA_CHECKED(L"outPlaneY->Unlock()", out.Unlock());
    OXA_CHECKED(L"lut->Unlock()", table.Unlock());
    return OxaResult::Ok;
}

OxaResult GainUVUnitCPU::GainUV(OxaImage* inPlaneUV, OxaImage* outPlaneUV, OxaBuffer* uvGain, oxa_uint32 startX,
                                oxa_uint32 startY) {
    if (!ArgumentsPresent(kFile, kFacility, inPlaneUV, outPlaneUV, uvGain) ||
        !PlanesSameSize(inPlaneUV, outPlaneUV, kFile, kFacility))
        return OxaResult::InvalidArgument;
    oxa_float gain = 0.0f;
    // The gain is a single float, so it is copied out once before the planes are locked.
    OXA_CHECKED(L"uvGain->CopyToHost(OxaSync::Blocking, sizeof(gain), &gain)",
                uvGain->CopyToHost(OxaSync::Blocking, sizeof(gain), &gain));
    OxaLockedMemory<OxaImage> in, out;
    OXA_CHECKED(L"inPlaneUV->Lock(OxaLock::Read, reinterpret_cast<void**>(&pMemIn))",
                in.Lock(inPlaneUV, OxaLock::Read));
    OXA_CHECKED(L"outPlaneUV->Lock(OxaLock::Write, reinterpret_cast<void**>(&pMemOut))",
                out.Lock(outPlaneUV, OxaLock::Write));
    const oxa_uint32 width = PlaneRowBytes(inPlaneUV);
    const oxa_uint32 height = static_cast<oxa_uint32>(inPlaneUV->GetHeight());
    for (oxa_uint32 y = startY; y < height; ++y) {
        const oxa_uint8* src = in.As<const oxa_uint8>() + y * static_cast<qor_size>(inPlaneUV->GetPitch());
        oxa_uint8* dst = out.As<oxa_uint8>() + y * static_cast<qor_size>(outPlaneUV->GetPitch());
        for (oxa_uint32 x = startX; x < width; ++x) {
            // The kernel's expression, so that both round alike.
            const oxa_float v = (static_cast<oxa_float>(src[x]) - 128.0f) * gain + 128.5f;
            // The extra half in 128.5 turns truncation into rounding, and neutral chroma stays at
            // 128 for any gain. With a gain of 1.2, 200 becomes 214.9 and is stored as 214, 0
            // becomes -25.1 and is clamped to 0, and 255 becomes 280.9 and is clamped to 255.
            dst[x] = static_cast<oxa_uint8>(std::clamp(static_cast<int>(v), 0, 255));
        }
    }
    OXA_CHECKED(L"inPlaneUV->Unlock()", in.Unlock());
    OXA_CHECKED(L"outPlaneUV->Unlock()", out.Unlock());
    return OxaResult::Ok;
}

}  // namespace oxa
