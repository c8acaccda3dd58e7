// The CPU false-contour smoothing units, block by block with the kernels'
// arithmetic, on locked host copies; the dither is the host's own table.
#include "features/dynamiccontrast/dynamic_contrast_checks.h"
#include "features/falsecontours/fcr_checks.h"
#include "features/falsecontours/fcr_dither.h"
#include "features/falsecontours/fcr_smooth.cl.h"
#include "features/falsecontours/fcr_units.h"
#include "oxa/cpu/locked_memory.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"falsecontoursremovalunitscpu";
const wchar_t kFile[] =
    L"impl/components/VideoProcessor/features/compressionartifactsremoval/falsecontoursremovalunitscpu";

FcrPlane HostPlane(const oxa_uint8* rows, int pitch, int width, int height, int step, int component) {
    return FcrPlane{rows, pitch, width, height, step, component};
}

// Locks the input for reading, the output for writing and the map for reading.
OxaResult LockPlanes(OxaLockedMemory<OxaImage>& in, OxaLockedMemory<OxaImage>& out, OxaLockedMemory<OxaBuffer>& map,
                     OxaImage* pInputPlane, OxaImage* pOutputFrame, OxaBuffer* pFCMap) {
    OXA_CHECKED(kFacility, kFile, L"pInputPlane->Lock(OxaLock::Read, reinterpret_cast<void**>(&pInputData))",
                in.Lock(pInputPlane, OxaLock::Read));
    OXA_CHECKED(kFacility, kFile, L"pOutputFrame->Lock(OxaLock::ReadWrite, reinterpret_cast<void**>(&pOutputData))",
                out.Lock(pOutputFrame, OxaLock::ReadWrite));
    OXA_CHECKED(kFacility, kFile, L"pFCMap->Lock(OxaLock::Read, reinterpret_cast<void**>(&pFCMapData))",
                map.Lock(pFCMap, OxaLock::Read));
    return OxaResult::Ok;
}

}  // namespace

OxaResult FCRRemoveYUnitCPU::FCRRemoveY(OxaImage* pInputPlane, OxaBuffer* pFCMap, OxaImage* pOutputFrame,
                                        OxaBuffer* pDitheringMatrix, int width, int height, int mapPitch,
                                        OxaBuffer* pSliderValue, int, int, int, int, int dstOffset, int dstPitch,
                                        int) {
    if (!DcPresent(kFile, kFacility, pInputPlane, pFCMap, pOutputFrame, pDitheringMatrix, pSliderValue))
        return OxaResult::InvalidPointer;
    if (!FcrRemoveFits(pInputPlane, pOutputFrame, pFCMap, width, height, mapPitch, dstOffset, dstPitch, kFile,
                       kFacility))
        return OxaResult::InvalidArgument;
    OxaLockedMemory<OxaImage> in;
    OxaLockedMemory<OxaImage> out;
    OxaLockedMemory<OxaBuffer> map;
    OxaLockedMemory<OxaBuffer> slider;
    OXA_RETURN_IF_FAILED(kFacility, kFile, LockPlanes(in, out, map, pInputPlane, pOutputFrame, pFCMap));
    OXA_CHECKED(kFacility, kFile, L"pSliderValue->Lock(OxaLock::Read, reinterpret_cast<void**>(&locker))",
                slider.Lock(pSliderValue, OxaLock::Read));
    const FcrPlane plane = HostPlane(in.As<const oxa_uint8>(), pInputPlane->GetPitch(), width, height, 1, 0);
    const int strength = *slider.As<const oxa_int32>();
    oxa_uint8* dst = out.As<oxa_uint8>() + 4 * static_cast<qor_size>(dstOffset);
    for (int by = 0; by < fcr_blocks_down(plane); ++by)
        for (int bx = 0; bx < fcr_blocks_across(plane); ++bx) {
            int values[16];
            fcr_luma_block(plane, map.As<const float>(), mapPitch, fcr::NoiseDithering16R, bx, by, strength, values);
            for (int i = 0; i < 16; ++i) {
                const int x = 4 * bx + i % 4, y = 4 * by + i / 4;
                if (x < width && y < height)
                    dst[static_cast<qor_size>(y) * dstPitch + x] = static_cast<oxa_uint8>(values[i]);
            }
        }
    OXA_CHECKED(kFacility, kFile, L"pInputPlane->Unlock()", in.Unlock());
    OXA_CHECKED(kFacility, kFile, L"pOutputFrame->Unlock()", out.Unlock());
    OXA_CHECKED(kFacility, kFile, L"pFCMap->Unlock()", map.Unlock());
    OXA_CHECKED(kFacility, kFile, L"pSliderValue->Unlock()", slider.Unlock());
    return OxaResult::Ok;
}

OxaResult FCRRemoveUVUnitCPU::FCRRemoveUV(OxaImage* pInputPlane, OxaBuffer* pFCMap, OxaImage* pOutputFrame,
                                          OxaBuffer* pDitheringMatrix, int width, int height, int mapPitch,
                                          int sliderValue, int, int, int, int, int dstOffset, int dstPitch,
                                          int tweakParam) {
    if (!DcPresent(kFile, kFacility, pInputPlane, pFCMap, pOutputFrame, pDitheringMatrix))
        return OxaResult::InvalidPointer;
    if (!FcrRemoveFits(pInputPlane, pOutputFrame, pFCMap, width, height, mapPitch, dstOffset, dstPitch, kFile,
                       kFacility))
        return OxaResult::InvalidArgument;
    OxaLockedMemory<OxaImage> in;
    OxaLockedMemory<OxaImage> out;
    OxaLockedMemory<OxaBuffer> map;
    OXA_RETURN_IF_FAILED(kFacility, kFile, LockPlanes(in, out, map, pInputPlane, pOutputFrame, pFCMap));
    const int pairs = width / 2;
    oxa_uint8* dst = out.As<oxa_uint8>() + 4 * static_cast<qor_size>(dstOffset);
    for (int component = 0; component < 2; ++component) {
        const FcrPlane plane = HostPlane(in.As<const oxa_uint8>(), pInputPlane->GetPitch(), pairs, height, 2, component);
        for (int by = 0; by < fcr_blocks_down(plane); ++by)
            for (int bx = 0; bx < fcr_blocks_across(plane); ++bx) {
                int values[16];
                fcr_chroma_block(plane, map.As<const float>(), mapPitch, fcr::NoiseDithering16R, bx, by, sliderValue,
                                 tweakParam, values);
                for (int i = 0; i < 16; ++i) {
                    const int x = 4 * bx + i % 4, y = 4 * by + i / 4;
                    if (x < pairs && y < height)
                        dst[static_cast<qor_size>(y) * dstPitch + 2 * x + component] = static_cast<oxa_uint8>(values[i]);
                }
            }
    }
    OXA_CHECKED(kFacility, kFile, L"pInputPlane->Unlock()", in.Unlock());
    OXA_CHECKED(kFacility, kFile, L"pOutputFrame->Unlock()", out.Unlock());
    OXA_CHECKED(kFacility, kFile, L"pFCMap->Unlock()", map.Unlock());
    return OxaResult::Ok;
}

}  // namespace oxa
