/*
 * Validates the arguments of the mosquito-noise units before any work is done with them. Three
 * small checks cover a plane, a map buffer and the strength record, and one function per unit
 * chains them with that unit's own size rules. The first failure ends the chain, is traced with
 * the condition that did not hold, and becomes the return value. Sizes are tested before map
 * checks, because the minimum strides are computed from them.
 */
#include "features/mosquitonoise/mosquito_noise_checks.h"

#include "features/mosquitonoise/mosquito_noise_units.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

// Traces and hands the result back, so a check can fail in a single return statement. The line
// traced is the one in this helper for every check; the condition text is what tells them apart.
OxaResult Failed(const MnrSite& site, OxaResult result, const wchar_t* condition) {
    OxaTraceCondition(site.file, __LINE__, site.facility, condition);
    return result;
}

}  // namespace

// The null test comes first because the later tests read the plane. The plane may be larger than
// width x height, but each pixel must be one byte.
OxaResult MnrCheckPlane(const MnrSite& site, OxaImage* plane, oxa_int32 width, oxa_int32 height) {
    if (!plane) return Failed(site, OxaResult::InvalidPointer, L"pInput != 0");
    if (width <= 0 || height <= 0) return Failed(site, OxaResult::InvalidArgument, L"width > 0 && height > 0");
    if (plane->GetPixelSize() != 1 || plane->GetWidth() < width || plane->GetHeight() < height)
        return Failed(site, OxaResult::InvalidArgument, L"pInput holds width x height bytes");
    return OxaResult::Ok;
}

// Callers establish positive dimensions first, so minStride is positive and a zero or negative
// stride is refused before it is cast to an unsigned size.
OxaResult MnrCheckMap(const MnrSite& site, OxaBuffer* map, oxa_int32 stride, oxa_int32 minStride, oxa_int32 rows) {
    if (!map) return Failed(site, OxaResult::InvalidPointer, L"pMap != 0");
    if (stride < minStride || stride % 4 != 0)
        return Failed(site, OxaResult::InvalidArgument, L"stride >= minStride && stride % 4 == 0");
    // Both factors are cast before multiplying, so the product is formed in qor_size rather than
    // in 32-bit int. The last row needs its full stride too: 1920 bytes by 1080 rows asks for
    // 2073600 bytes.
    if (map->GetSize() < static_cast<qor_size>(stride) * static_cast<qor_size>(rows))
        return Failed(site, OxaResult::InvalidArgument, L"pMap->GetSize() >= stride * rows");
    return OxaResult::Ok;
}

OxaResult MnrCheckRecord(const MnrSite& site, OxaBuffer* record) {
    if (!record) return Failed(site, OxaResult::InvalidPointer, L"pStrengthInfo != 0");
    if (record->GetSize() < sizeof(MnrStrengthInfo))
        return Failed(site, OxaResult::InvalidArgument, L"pStrengthInfo->GetSize() >= sizeof(MnrStrengthInfo)");
    return OxaResult::Ok;
}

// The edge map has a row per pixel row, the flag map one per two, rounded up. A 1922 x 1079 frame
// needs edge rows of 1924 bytes and 1079 of them, and flag rows of 964 bytes (962 rounded up to a
// word) and 540 of them.
OxaResult MnrCheckPixelClassify(const MnrSite& site, OxaImage* src, OxaBuffer* edgeMap, oxa_int32 edgeStride,
                                OxaBuffer* flagMap, oxa_int32 flagStride, oxa_int32 width, oxa_int32 height) {
    OxaResult err = MnrCheckPlane(site, src, width, height);
    if (err == OxaResult::Ok) err = MnrCheckMap(site, edgeMap, edgeStride, MnrEdgeRowBytes(width), height);
    if (err == OxaResult::Ok)
        err = MnrCheckMap(site, flagMap, flagStride, MnrFlagRowBytes(width), MnrCellRows(height));
    return err;
}

OxaResult MnrCheckBlockClassify(const MnrSite& site, OxaBuffer* edgeMap, OxaBuffer* blockMap, oxa_int32 width,
                                oxa_int32 height, oxa_int32 edgeStride, oxa_int32 blockStride,
                                const MnrClassifyThresholds* thresholds, OxaBuffer* strengthInfo) {
    if (!thresholds) return Failed(site, OxaResult::InvalidPointer, L"pThresholds != 0");
    if (width <= 0 || height <= 0) return Failed(site, OxaResult::InvalidArgument, L"width > 0 && height > 0");
    OxaResult err = MnrCheckMap(site, edgeMap, edgeStride, MnrEdgeRowBytes(width), height);
    // blockStride counts blocks, not bytes, and a block takes 4 bytes, hence the factor on both
    // strides. At 1920 x 1080 that is 240 blocks or 960 bytes per row, and 135 rows.
    if (err == OxaResult::Ok) err = MnrCheckMap(site, blockMap, 4 * blockStride, 4 * MnrBlocks(width), MnrBlocks(height));
    if (err == OxaResult::Ok) err = MnrCheckRecord(site, strengthInfo);
    return err;
}

// w2 and h2 are already half the frame size, so they are used without further halving. Both maps
// must hold the same rows: w2 of 959 asks for a stride of at least 960 in each.
OxaResult MnrCheckSectorClassify(const MnrSite& site, OxaBuffer* flagMap, OxaBuffer* mosqMap, oxa_int32 w2,
                                 oxa_int32 h2, oxa_int32 flagStride, oxa_int32 mosqStride) {
    if (w2 <= 0 || h2 <= 0) return Failed(site, OxaResult::InvalidArgument, L"w2 > 0 && h2 > 0");
    OxaResult err = MnrCheckMap(site, flagMap, flagStride, MnrSectorRowBytes(w2), h2);
    if (err == OxaResult::Ok) err = MnrCheckMap(site, mosqMap, mosqStride, MnrSectorRowBytes(w2), h2);
    return err;
}

OxaResult MnrCheckMaximum(const MnrSite& site, OxaBuffer* edgeMap, OxaBuffer* mosqMap, OxaBuffer* gainMap,
                          oxa_int32 width, oxa_int32 height, oxa_int32 edgeStride, oxa_int32 mosqStride,
                          oxa_int32 gainStride, OxaBuffer* blockMap, oxa_int32 blockStride, OxaBuffer* strengthInfo) {
    // Halving a side of 1 would give an empty mosquito map, so the limit is 2 rather than 1. The
    // halves round down here, so a height of 1079 needs 539 mosquito rows.
    if (width < 2 || height < 2) return Failed(site, OxaResult::InvalidArgument, L"width >= 2 && height >= 2");
    OxaResult err = MnrCheckMap(site, edgeMap, edgeStride, MnrEdgeRowBytes(width), height);
    if (err == OxaResult::Ok) err = MnrCheckMap(site, mosqMap, mosqStride, MnrSectorRowBytes(width / 2), height / 2);
    if (err == OxaResult::Ok) err = MnrCheckMap(site, gainMap, gainStride, MnrEdgeRowBytes(width), height);
    if (err == OxaResult::Ok) err = MnrCheckMap(site, blockMap, 4 * blockStride, 4 * MnrBlocks(width), MnrBlocks(height));
    if (err == OxaResult::Ok) err = MnrCheckRecord(site, strengthInfo);
    return err;
}

// Both planes are checked first, since the tests after that read their width and pitch without
// looking for null again.
OxaResult MnrCheckRemove(const MnrSite& site, OxaImage* input, OxaBuffer* gainMap, oxa_int32 mapOffset,
                         OxaBuffer* lut, OxaImage* output, oxa_int32 outputOffset, oxa_int32 width, oxa_int32 height,
                         oxa_int32 gainStride, oxa_int32 outputPitch, oxa_int32 lutOffset, oxa_int32 offsetX,
                         oxa_int32 offsetY) {
    OxaResult err = MnrCheckPlane(site, input, width, height);
    if (err == OxaResult::Ok) err = MnrCheckPlane(site, output, width, height);
    if (err != OxaResult::Ok) return err;
    if (input == output) return Failed(site, OxaResult::InvalidArgument, L"pInput != pOutput");
    // The input must match the width exactly, whereas the output plane may be wider.
    if (input->GetWidth() != width) return Failed(site, OxaResult::InvalidArgument, L"pInput->GetWidth() == width");
    if (outputPitch != output->GetPitch() || outputPitch % 4 != 0)
        return Failed(site, OxaResult::InvalidArgument, L"outputPitch == pOutput->GetPitch() && outputPitch % 4 == 0");
    // The offsets are part of the signature, but only zero is accepted for each of them.
    if (mapOffset != 0 || outputOffset != 0 || offsetX != 0 || offsetY != 0)
        return Failed(site, OxaResult::InvalidArgument,
                      L"mapOffset == 0 && outputOffset == 0 && offsetX == 0 && offsetY == 0");
    err = MnrCheckMap(site, gainMap, gainStride, MnrEdgeRowBytes(width), height);
    if (err != OxaResult::Ok) return err;
    if (!lut) return Failed(site, OxaResult::InvalidPointer, L"pLut != 0");
    // Twelve entries from lutOffset on must fit in the 64, so the largest accepted offset is 52.
    if (lut->GetSize() < sizeof(oxa_float) * MnrLutSize || lutOffset < 0 || lutOffset + 12 > MnrLutSize)
        return Failed(site, OxaResult::InvalidArgument,
                      L"pLut->GetSize() >= sizeof(oxa_float) * MNR_REMOVAL_LUT_SIZE && lutOffset + 12 <= 64");
    return OxaResult::Ok;
}

}  // namespace oxa
