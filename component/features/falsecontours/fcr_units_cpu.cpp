// The CPU false-contour detection units, on locked host copies of planes and
// buffers, with the kernels' arithmetic.
#include <algorithm>
#include <cstring>

#include "features/falsecontours/fcr_analysis.h"
#include "features/falsecontours/fcr_checks.h"
#include "features/falsecontours/fcr_math.cl.h"
#include "features/falsecontours/fcr_units.h"
#include "features/shared/argument_checks.h"
#include "oxa/cpu/locked_memory.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

// The host units lock the planes and buffers, work through plain pointers and unlock at the end.
// The histogram unit counts every byte of the plane, finds the peaks, advances the history and
// writes the strength that luma detection reads from its slider buffer. Detection makes the
// requested copies first, then fills the luma map and the chroma map one after the other. Each map
// entry comes from a 4 x 4 window whose origin lies 2 samples in from a multiple of four, and an
// entry whose window would leave the plane is 0.
const wchar_t kFacility[] = L"falsecontoursremovalunitscpu";
const wchar_t kFile[] =
    L"impl/components/VideoProcessor/features/compressionartifactsremoval/falsecontoursremovalunitscpu";

// A locked plane read a byte at a time.
struct HostPlane {
    // Borrowed from a lock, so a HostPlane must not be used after its image is unlocked.
    const oxa_uint8* data;
    qor_size pitch;
    // There is no range check, so callers keep x and y inside the plane. The row is widened before
    // the multiplication, which keeps large planes from overflowing int.
    int At(int x, int y) const { return data[static_cast<qor_size>(y) * pitch + static_cast<qor_size>(x)]; }
    // Fills v, which needs room for 16 values, row by row. step is the distance in bytes between
    // neighbouring columns.
    void Load(int x0, int y0, int step, int* v) const {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) v[4 * r + c] = At(x0 + step * c, y0 + r);
    }
    // With step 2 the window takes every second byte, which picks one channel out of interleaved
    // UV data.
    FcrWindow Window(int x0, int y0, int step) const {
        return fcr_window(data + static_cast<qor_size>(y0) * pitch + static_cast<qor_size>(x0),
                          static_cast<long>(pitch), step);
    }
    // The sum of 16 bytes is at most 16 * 255 = 4080.
    int Sum(int x0, int y0) const {
        int v[16];
        Load(x0, y0, 1, v);
        int s = 0;
        for (int value : v) s += value;
        return s;
    }
};

// mapPitch is in bytes while mx counts floats: with pitch 64, entry (3, 2) lies at byte 2 * 64 + 3
// * 4 = 140. The pitch has to keep each row aligned for float.
float* Entry(oxa_uint8* map, int mapPitch, int mx, int my) {
    return reinterpret_cast<float*>(map + static_cast<qor_size>(my) * static_cast<qor_size>(mapPitch)) + mx;
}

float LumaEntry(const HostPlane& plane, int x0, int y0, int width, int height, int strength, float sizeClamp) {
    // In a plane 16 wide the last entry has x0 = 14, and 14 + 4 exceeds 16, so it is 0. At width
    // 18 the same window just fits.
    if (x0 + 4 > width || y0 + 4 > height) return 0.0f;
    const FcrWindow w = plane.Window(x0, y0, 1);
    const float entry = fcr_luma_entry(w, sizeClamp);
    // The sums below reach 16 samples to every side and are not range checked, so this test may
    // pass only where all nine 4 x 4 blocks lie inside the plane.
    if (!fcr_staircase_applies(strength, x0, y0, width, height, entry)) return entry;
    const bool staircase =
        fcr_staircase(plane.Sum(x0, y0), plane.Sum(x0, y0 - 16), plane.Sum(x0, y0 + 16), plane.Sum(x0 - 16, y0),
                      plane.Sum(x0 + 16, y0), plane.Sum(x0 - 16, y0 - 16), plane.Sum(x0 + 16, y0 - 16),
                      plane.Sum(x0 - 16, y0 + 16), plane.Sum(x0 + 16, y0 + 16));
    // The negative sign marks a window that the staircase test turned down, and the magnitude
    // keeps its range: values from 100 to 104 give -1/4. The division needs max above min.
    return staircase ? entry : -1.0f / static_cast<float>(w.max - w.min);
}

// Locks the plane for reading and the map for writing, and clears the map's rows.
OxaResult LockDetection(OxaLockedMemory<OxaImage>& in, OxaLockedMemory<OxaBuffer>& map, OxaImage* pPlane,
                        OxaBuffer* pFCMap, int rows, int mapPitch) {
    // The lock objects belong to the caller, so both locks outlast this function.
    OXA_CHECKED(L"pPlane->Lock(OxaLock::Read, reinterpret_cast<void**>(&pInputData))",
                in.Lock(pPlane, OxaLock::Read));
    OXA_CHECKED(L"pFCMap->Lock(OxaLock::ReadWrite, reinterpret_cast<void**>(&pFCMapData))",
                map.Lock(pFCMap, OxaLock::ReadWrite));
    // Clears whole rows including the padding after the last entry, so the map must hold at least
    // rows * mapPitch bytes.
    std::memset(map.As<oxa_uint8>(), 0, static_cast<qor_size>(rows) * static_cast<qor_size>(mapPitch));
    return OxaResult::Ok;
}

// The luma map of a plane that fits it.
OxaResult DetectLuma(OxaImage* pPlane, OxaBuffer* pFCMap, int width, int height, int mapPitch,
                     OxaBuffer* pSliderValue) {
    const int mapHeight = (height + 3) / 4;
    OxaLockedMemory<OxaImage> in;
    OxaLockedMemory<OxaBuffer> map;
    OxaLockedMemory<OxaBuffer> slider;
    OXA_RETURN_IF_FAILED(LockDetection(in, map, pPlane, pFCMap, mapHeight, mapPitch));
    OXA_CHECKED(L"pSliderValue->Lock(OxaLock::Read, reinterpret_cast<void**>(&locker))",
                slider.Lock(pSliderValue, OxaLock::Read));
    oxa_uint8* out = map.As<oxa_uint8>();
    const HostPlane plane{in.As<const oxa_uint8>(), static_cast<qor_size>(pPlane->GetPitch())};
    // The strength and the size clamp are the same for the whole plane, so they are fetched once
    // before the loop.
    const int strength = *slider.As<const oxa_int32>();
    const float sizeClamp = fcr_size_clamp(width, height);
    // Entry (0, 0) covers samples 2 to 5 in both directions and entry (1, 0) covers columns 6 to
    // 9, so windows touch without overlapping.
    for (int my = 0; my < mapHeight; ++my)
        for (int mx = 0; mx < (width + 3) / 4; ++mx)
            *Entry(out, mapPitch, mx, my) = LumaEntry(plane, 4 * mx + 2, 4 * my + 2, width, height, strength, sizeClamp);
    // Unlocking explicitly lets a failed unlock be reported.
    OXA_CHECKED(L"pPlane->Unlock()", in.Unlock());
    OXA_CHECKED(L"pFCMap->Unlock()", map.Unlock());
    OXA_CHECKED(L"pSliderValue->Unlock()", slider.Unlock());
    return OxaResult::Ok;
}

// The chroma map of a UV plane that fits it (width = the UV row in bytes, height = the UV rows).
OxaResult DetectChroma(OxaImage* pPlane, OxaBuffer* pFCMap, int width, int height, int mapPitch) {
    const int mapRows = (height + 3) / 4;
    OxaLockedMemory<OxaImage> in;
    OxaLockedMemory<OxaBuffer> map;
    OXA_RETURN_IF_FAILED(LockDetection(in, map, pPlane, pFCMap, mapRows, mapPitch));
    oxa_uint8* out = map.As<oxa_uint8>();
    const HostPlane plane{in.As<const oxa_uint8>(), static_cast<qor_size>(pPlane->GetPitch())};
    for (int my = 0; my < mapRows; ++my) {
        // Each block of four UV pairs gives two entries, one per channel. A row of 1920 bytes has
        // 240 blocks and 480 entries, as many as a luma row 1920 wide, so both maps can share one
        // pitch.
        for (int e = 0; e < 2 * ((width / 2 + 3) / 4); ++e) {
            // p0 counts UV pairs, not bytes, which is why it is compared with width / 2. For e = 5
            // it is 10, and the window starts at byte 2 * 10 + 1 = 21 and reads bytes 21, 23, 25
            // and 27 of each row.
            const int p0 = 4 * (e / 2) + 2, y0 = 4 * my + 2;
            float entry = 0.0f;
            if (p0 + 4 <= width / 2 && y0 + 4 <= height) {
                entry = fcr_chroma_entry(plane.Window(2 * p0 + (e & 1), y0, 2));
            }
            *Entry(out, mapPitch, e, my) = entry;
        }
    }
    OXA_CHECKED(L"pPlane->Unlock()", in.Unlock());
    OXA_CHECKED(L"pFCMap->Unlock()", map.Unlock());
    return OxaResult::Ok;
}

}  // namespace

OxaResult FCRAnalyzeHistogramYUnitCPU::FCRAnalyzeHistogramY(OxaImage* imageIn, OxaBuffer* histogram, int sliderValueIn,
                                                            OxaBuffer* sliderValueOut, OxaBuffer* history) {
    if (!ArgumentsPresent(kFile, kFacility, imageIn, histogram, sliderValueOut, history))
        return OxaResult::InvalidPointer;
    if (!FcrHistogramFits(histogram, kFile, kFacility)) return OxaResult::InvalidArgument;
    OxaLockedMemory<OxaImage> in;
    OxaLockedMemory<OxaBuffer> bins;
    OxaLockedMemory<OxaBuffer> hist;
    OxaLockedMemory<OxaBuffer> slider;
    OXA_CHECKED(L"inPlaneY->Lock(OxaLock::Read, (void**)&pInSrcData)", in.Lock(imageIn, OxaLock::Read));
    OXA_CHECKED(L"histogram->Lock(OxaLock::ReadWrite, reinterpret_cast<void**>(&pHistogram))",
                bins.Lock(histogram, OxaLock::ReadWrite));
    OXA_CHECKED(L"history->Lock(OxaLock::ReadWrite, reinterpret_cast<void**>(&pHistory))",
                hist.Lock(history, OxaLock::ReadWrite));
    OXA_CHECKED(L"sliderValueOut->Lock(OxaLock::ReadWrite, reinterpret_cast<void**>(&slider))",
                slider.Lock(sliderValueOut, OxaLock::ReadWrite));
    oxa_uint32* h = bins.As<oxa_uint32>();
    // Clearing here makes the count independent of what the bins held on entry.
    std::fill(h, h + 256, 0u);
    const HostPlane plane{in.As<const oxa_uint8>(), static_cast<qor_size>(imageIn->GetPitch())};
    // The row length in bytes, because each byte is counted as one luma value.
    const int width = static_cast<int>(PlaneRowBytes(imageIn));
    for (int y = 0; y < imageIn->GetHeight(); ++y)
        for (int x = 0; x < width; ++x) ++h[plane.At(x, y)];
    // The peaks have to be taken before the bins are cleared below. The history value is passed as
    // the locked element itself, next to the new peaks and the caller's slider value.
    const FcrPeaks peaks = FcrScanPeaks(h);
    *slider.As<oxa_int32>() = FcrAdvanceHistory(*hist.As<oxa_uint32>(), peaks, sliderValueIn);
    // All 257 values are cleared, the group count included, so the next call finds the buffer as
    // the interface promises, whichever unit runs it.
    std::fill(h, h + 257, 0u);
    OXA_CHECKED(L"inPlaneY->Unlock()", in.Unlock());
    OXA_CHECKED(L"histogram->Unlock()", bins.Unlock());
    OXA_CHECKED(L"history->Unlock()", hist.Unlock());
    OXA_CHECKED(L"sliderValueOut->Unlock()", slider.Unlock());
    return OxaResult::Ok;
}

OxaResult FCRDetectUnitCPU::FCRDetect(OxaImage* pPlaneY, OxaBuffer* pYMap, int width, int height,
                                      OxaBuffer* pSliderValue, OxaImage* pPlaneUV, OxaBuffer* pUVMap, int uvWidth,
                                      int uvHeight, int mapPitch, OxaImage* pCopyY, OxaImage* pCopyUV) {
    const OxaResult fits = FcrDetectFits(pPlaneY, pYMap, width, height, pSliderValue, pPlaneUV, pUVMap, uvWidth,
                                         uvHeight, mapPitch, pCopyY, pCopyUV, kFile, kFacility);
    if (fits != OxaResult::Ok) return fits;
    // The copies are made before either detection step locks its plane.
    if (pCopyY) OXA_CHECKED(L"pPlaneY->Copy(pCopyY)", pPlaneY->Copy(pCopyY));
    if (pCopyUV) OXA_CHECKED(L"pPlaneUV->Copy(pCopyUV)", pPlaneUV->Copy(pCopyUV));
    if (pPlaneY) OXA_RETURN_IF_FAILED(DetectLuma(pPlaneY, pYMap, width, height, mapPitch, pSliderValue));
    if (pPlaneUV) OXA_RETURN_IF_FAILED(DetectChroma(pPlaneUV, pUVMap, uvWidth, uvHeight, mapPitch));
    return OxaResult::Ok;
}

}  // namespace oxa
