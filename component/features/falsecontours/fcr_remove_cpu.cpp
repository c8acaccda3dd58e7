// The CPU false-contour smoothing units, block by block with the kernels'
// arithmetic, on locked host copies: the block means of the whole plane
// once, then tile by tile the first blends (luma: by the low-pass of its
// map) and luma's seam pass within the tile, as the kernels' work-groups do.
// The dither is the host's own table.
#include "features/falsecontours/fcr_checks.h"
#include "features/falsecontours/fcr_dither.h"
#include "features/falsecontours/fcr_smooth.cl.h"
#include "features/falsecontours/fcr_units.h"
#include "features/shared/argument_checks.h"
#include "oxa/cpu/locked_memory.h"
#include "oxa/trace.h"

#include <algorithm>
#include <vector>

namespace oxa {

namespace {

const wchar_t kFacility[] = L"falsecontoursremovalunitscpu";
const wchar_t kFile[] =
    L"impl/components/VideoProcessor/features/compressionartifactsremoval/falsecontoursremovalunitscpu";

// The width is in samples of one component, not bytes: luma uses step 1 and component 0, chroma
// step 2 and component 0 or 1. The result only points into the locked rows, so it must not be used
// after the unlock.
FcrPlane HostPlane(const oxa_uint8* rows, int pitch, int width, int height, int step, int component) {
    return FcrPlane{rows, pitch, width, height, step, component};
}

// The means of every block of the plane and of margin blocks on every side.
FcrMeans PlaneMeans(const FcrPlane& plane, int margin, std::vector<oxa_uint8>& bytes) {
    // The margin lets the smoothing read means around a border block without bounds tests. A 1920
    // x 1080 luma plane with margin 4 needs (480 + 8) x (270 + 8) = 135664 bytes. The returned
    // window points into bytes, so resizing that vector afterwards would invalidate it.
    const int cols = fcr_blocks_across(plane) + 2 * margin, rows = fcr_blocks_down(plane) + 2 * margin;
    bytes.resize(static_cast<std::size_t>(cols) * rows);
    // The window starts at block (-margin, -margin); margin blocks take the mean of the nearest
    // block of the picture. First 0 and stride 1 fill the whole window in one call.
    fcr_fill_means(plane, bytes.data(), cols, rows, -margin, -margin, 0, 1);
    return FcrMeans{bytes.data(), cols, -margin, -margin};
}

// Locks the input for reading, the output for writing and the map for reading.
OxaResult LockPlanes(OxaLockedMemory<OxaImage>& in, OxaLockedMemory<OxaImage>& out, OxaLockedMemory<OxaBuffer>& map,
                     OxaImage* pInputPlane, OxaImage* pOutputFrame, OxaBuffer* pFCMap) {
    OXA_CHECKED(L"pInputPlane->Lock(OxaLock::Read, reinterpret_cast<void**>(&pInputData))",
                in.Lock(pInputPlane, OxaLock::Read));
    OXA_CHECKED(L"pOutputFrame->Lock(OxaLock::ReadWrite, reinterpret_cast<void**>(&pOutputData))",
                out.Lock(pOutputFrame, OxaLock::ReadWrite));
    OXA_CHECKED(L"pFCMap->Lock(OxaLock::Read, reinterpret_cast<void**>(&pFCMapData))",
                map.Lock(pFCMap, OxaLock::Read));
    return OxaResult::Ok;
}

}  // namespace

// The destination edges and the tweak parameter are unnamed because this path does not use them.
// The dithering buffer must still be present, although its contents are not read.
OxaResult FCRRemoveYUnitCPU::FCRRemoveY(OxaImage* pInputPlane, OxaBuffer* pFCMap, OxaImage* pOutputFrame,
                                        OxaBuffer* pDitheringMatrix, int width, int height, int mapPitch,
                                        OxaBuffer* pSliderValue, int, int, int, int, int dstOffset, int dstPitch,
                                        int) {
    if (!ArgumentsPresent(kFile, kFacility, pInputPlane, pFCMap, pOutputFrame, pDitheringMatrix, pSliderValue))
        return OxaResult::InvalidPointer;
    if (!FcrRemoveFits(pInputPlane, pOutputFrame, pFCMap, width, height, mapPitch, dstOffset, dstPitch, kFile,
                       kFacility))
        return OxaResult::InvalidArgument;
    OxaLockedMemory<OxaImage> in;
    OxaLockedMemory<OxaImage> out;
    OxaLockedMemory<OxaBuffer> map;
    OxaLockedMemory<OxaBuffer> slider;
    OXA_RETURN_IF_FAILED(LockPlanes(in, out, map, pInputPlane, pOutputFrame, pFCMap));
    // The strength is locked apart from the planes because only luma receives it in a buffer.
    OXA_CHECKED(L"pSliderValue->Lock(OxaLock::Read, reinterpret_cast<void**>(&locker))",
                slider.Lock(pSliderValue, OxaLock::Read));
    const FcrPlane plane = HostPlane(in.As<const oxa_uint8>(), pInputPlane->GetPitch(), width, height, 1, 0);
    const int strength = *slider.As<const oxa_int32>();
    // dstOffset counts units of 4 bytes, so 16 means byte 64. It is widened before the
    // multiplication, which keeps the product out of int range limits.
    oxa_uint8* dst = out.As<oxa_uint8>() + 4 * static_cast<qor_size>(dstOffset);
    std::vector<oxa_uint8> meanBytes;
    // Margin 4 matches the largest luma radius in fcr_first_blend, 1 plus three threshold steps; a
    // smaller margin would let it read outside the means.
    const FcrMeans means = PlaneMeans(plane, 4, meanBytes);
    // One 64 x 16 tile of values, reused for each tile without clearing. That works because
    // fcr_same_tile admits only neighbours in the current tile and inside the picture, whose
    // values the first pass has just written.
    std::vector<float> firstBlend(FCR_TILE_WIDTH * FCR_TILE_HEIGHT);
    float a2[16 * 4];
    const int across = fcr_blocks_across(plane), down = fcr_blocks_down(plane);
    for (int ty = 0; ty < down; ty += 4)
        for (int tx = 0; tx < across; tx += 16) {
            const FcrTile tile{firstBlend.data(), 4 * tx, 4 * ty};
            // Tiles at the right and bottom edges are cut to the blocks that exist: with 482
            // blocks across, the last tile starts at 480 and ends before 482.
            const int bottom = std::min(ty + 4, down), right = std::min(tx + 16, across);
            for (int by = ty; by < bottom; ++by)
                for (int bx = tx; bx < right; ++bx) {
                    // Columns left of the map are moved by 4 instead of clamped: for bx = 0 the
                    // columns -2, -1, 0, 1 read entries 2, 3, 0, 1.
                    const float entry = fcr_low_pass(map.As<const float>(), mapPitch, across, down, bx, by);
                    // A strength of 0 gives weight 0, which later makes fcr_luma_block return the
                    // source samples unchanged. The final 1 selects the luma radius and weight
                    // formulas.
                    const FcrBlock b = fcr_first_blend(plane, means, entry, fcr::NoiseDithering16R, bx, by, strength, 1);
                    fcr_keep_first_blend(tile, &b, bx, by);
                    a2[(by - ty) * 16 + bx - tx] = b.a2;
                }
            // A separate pass, because a block's seams also read the first blends of its right and
            // lower neighbours, which must be complete by then.
            for (int by = ty; by < bottom; ++by)
                for (int bx = tx; bx < right; ++bx) {
                    int values[16];
                    // Seams are applied to a private copy of the block's values, not to the tile,
                    // so the result does not depend on the order in which blocks are visited.
                    fcr_luma_block(plane, means, tile, a2[(by - ty) * 16 + bx - tx], bx, by, values);
                    fcr_write_block(dst, dstPitch, plane, bx, by, values);
                }
        }
    // The plane description and the output pointer refer to locked memory, so all block work has
    // to be finished before these calls.
    OXA_CHECKED(L"pInputPlane->Unlock()", in.Unlock());
    OXA_CHECKED(L"pOutputFrame->Unlock()", out.Unlock());
    OXA_CHECKED(L"pFCMap->Unlock()", map.Unlock());
    OXA_CHECKED(L"pSliderValue->Unlock()", slider.Unlock());
    return OxaResult::Ok;
}

// Unlike the luma unit, this one uses tweakParam: any nonzero value makes fcr_chroma_block output
// 128 for all samples.
OxaResult FCRRemoveUVUnitCPU::FCRRemoveUV(OxaImage* pInputPlane, OxaBuffer* pFCMap, OxaImage* pOutputFrame,
                                          OxaBuffer* pDitheringMatrix, int width, int height, int mapPitch,
                                          int sliderValue, int, int, int, int, int dstOffset, int dstPitch,
                                          int tweakParam) {
    if (!ArgumentsPresent(kFile, kFacility, pInputPlane, pFCMap, pOutputFrame, pDitheringMatrix))
        return OxaResult::InvalidPointer;
    if (!FcrRemoveFits(pInputPlane, pOutputFrame, pFCMap, width, height, mapPitch, dstOffset, dstPitch, kFile,
                       kFacility))
        return OxaResult::InvalidArgument;
    OxaLockedMemory<OxaImage> in;
    OxaLockedMemory<OxaImage> out;
    OxaLockedMemory<OxaBuffer> map;
    OXA_RETURN_IF_FAILED(LockPlanes(in, out, map, pInputPlane, pOutputFrame, pFCMap));
    // Width is in bytes of interleaved pairs, so 1920 gives 960 samples per component, or 240
    // blocks across.
    const int pairs = width / 2;
    oxa_uint8* dst = out.As<oxa_uint8>() + 4 * static_cast<qor_size>(dstOffset);
    std::vector<oxa_uint8> meanBytes;
    // The components are smoothed independently. Each pass writes only its own bytes, two apart,
    // and rebuilds the means in the same vector, so the previous component's window must no longer
    // be in use.
    for (int component = 0; component < 2; ++component) {
        const FcrPlane plane = HostPlane(in.As<const oxa_uint8>(), pInputPlane->GetPitch(), pairs, height, 2, component);
        // Margin 2 is enough because the chroma radius is 1 or 2.
        const FcrMeans means = PlaneMeans(plane, 2, meanBytes);
        for (int by = 0; by < fcr_blocks_down(plane); ++by)
            for (int bx = 0; bx < fcr_blocks_across(plane); ++bx) {
                int values[16];
                // Chroma reads its map entry directly, without the low-pass, at 2 * bx +
                // component: block 3 of component 1 uses entry 7. With no seam pass there is no
                // need for tiles, and each block can be written at once.
                fcr_chroma_block(plane, means, map.As<const float>(), mapPitch, fcr::NoiseDithering16R, bx, by,
                                 sliderValue, tweakParam, values);
                fcr_write_block(dst, dstPitch, plane, bx, by, values);
            }
    }
    OXA_CHECKED(L"pInputPlane->Unlock()", in.Unlock());
    OXA_CHECKED(L"pOutputFrame->Unlock()", out.Unlock());
    OXA_CHECKED(L"pFCMap->Unlock()", map.Unlock());
    return OxaResult::Ok;
}

}  // namespace oxa
