// Geometry and argument checks shared by the false-contour units.
#include "features/falsecontours/fcr_checks.h"

#include "features/shared/argument_checks.h"

namespace oxa {

// Counts one column per four pixels, rounds up to 64 columns and takes four bytes for each. Width
// 1920 gives 480 columns, 8 groups and 2048 bytes; width 1 still takes 256.
int FcrMapPitch(int width) { return ((((width + 3) / 4) + 63) / 64) * 256; }

// Negative counts are refused before the conversion, and the product is formed in qor_size so that
// it cannot overflow int.
bool FcrMapFits(OxaBuffer* map, int rows, int mapPitch, const wchar_t* file, const wchar_t* facility) {
    if (rows >= 0 && mapPitch >= 0 && static_cast<qor_size>(rows) * static_cast<qor_size>(mapPitch) <= map->GetSize())
        return true;
    OxaTraceCondition(file, __LINE__, facility, L"rows * mapPitch <= pFCMap->GetSize()");
    return false;
}

// The sign of rowBytes is tested before its unsigned cast, since a negative value would turn into
// a huge one. The map needs eight bytes per started group of eight row bytes: 1921 gives 241
// groups and a pitch of at least 1928.
bool FcrPlaneFits(OxaImage* plane, int rowBytes, int rows, int mapPitch, const wchar_t* file,
                  const wchar_t* facility) {
    if (rowBytes > 0 && rows > 0 && static_cast<oxa_uint32>(rowBytes) <= PlaneRowBytes(plane) &&
        rows <= plane->GetHeight() && mapPitch >= 8 * ((rowBytes + 7) / 8))
        return true;
    OxaTraceCondition(file, __LINE__, facility, L"width and height inside the plane, mapPitch a row of entries");
    return false;
}

namespace {

// No copy, or one of the present plane's size and row bytes.
bool CopyFits(OxaImage* plane, OxaImage* copy, const wchar_t* file, const wchar_t* facility) {
    // A copy without its plane is refused, as there would be nothing to fill it from.
    if (!copy || (plane && copy->GetWidth() == plane->GetWidth() && copy->GetHeight() == plane->GetHeight() &&
                  PlaneRowBytes(copy) == PlaneRowBytes(plane)))
        return true;
    OxaTraceCondition(file, __LINE__, facility, L"a copy of its plane's size");
    return false;
}

}  // namespace

OxaResult FcrDetectFits(OxaImage* planeY, OxaBuffer* yMap, int width, int height, OxaBuffer* slider, OxaImage* planeUV,
                        OxaBuffer* uvMap, int uvWidth, int uvHeight, int mapPitch, OxaImage* copyY, OxaImage* copyUV,
                        const wchar_t* file, const wchar_t* facility) {
    if (!planeY && !planeUV) {
        OxaTraceCondition(file, __LINE__, facility, L"pPlaneY != 0 || pPlaneUV != 0");
        return OxaResult::InvalidPointer;
    }
    // The slider buffer is demanded only together with the luma plane, so a chroma-only call may
    // pass null for it.
    if ((planeY && !ArgumentsPresent(file, facility, yMap, slider)) ||
        (planeUV && !ArgumentsPresent(file, facility, uvMap)))
        return OxaResult::InvalidPointer;
    // Luma, chroma and copies are evaluated before the results are combined, so a luma mismatch
    // does not keep a chroma mismatch out of the trace.
    const bool lumaFits = !planeY || (FcrPlaneFits(planeY, width, height, mapPitch, file, facility) &&
                                      FcrMapFits(yMap, (height + 3) / 4, mapPitch, file, facility));
    const bool chromaFits = !planeUV || (FcrPlaneFits(planeUV, uvWidth, uvHeight, mapPitch, file, facility) &&
                                         FcrMapFits(uvMap, (uvHeight + 3) / 4, mapPitch, file, facility));
    const bool copiesFit = CopyFits(planeY, copyY, file, facility) && CopyFits(planeUV, copyUV, file, facility);
    return lumaFits && chromaFits && copiesFit ? OxaResult::Ok : OxaResult::InvalidArgument;
}

bool FcrHistogramFits(OxaBuffer* histogram, const wchar_t* file, const wchar_t* facility) {
    if (histogram->GetSize() >= 257 * sizeof(oxa_uint32)) return true;
    OxaTraceCondition(file, __LINE__, facility, L"histogram of 256 bins and a count");
    return false;
}

// The plane check runs first and guarantees a height of at least 1, so height - 1 below cannot be
// negative.
bool FcrRemoveFits(OxaImage* in, OxaImage* out, OxaBuffer* map, int width, int height, int mapPitch, int dstOffset,
                   int dstPitch, const wchar_t* file, const wchar_t* facility) {
    if (!FcrPlaneFits(in, width, height, mapPitch, file, facility) ||
        !FcrMapFits(map, (height + 3) / 4, mapPitch, file, facility))
        return false;
    // This is the end of the last row written, without its padding: width 100, height 10, pitch
    // 128 and offset 0 give 9 * 128 + 100 = 1252. dstOffset counts units of four bytes.
    const qor_size last = 4 * static_cast<qor_size>(dstOffset) +
                          static_cast<qor_size>(height - 1) * static_cast<qor_size>(dstPitch) + static_cast<qor_size>(width);
    // The room is measured the same way, so an output whose last row has no padding is still
    // accepted.
    const qor_size room = static_cast<qor_size>(out->GetHeight() - 1) * static_cast<qor_size>(out->GetPitch()) +
                          PlaneRowBytes(out);
    // A negative offset or an empty output makes the sums above meaningless, so those tests come
    // before the comparison.
    if (dstOffset >= 0 && dstPitch >= width && out->GetHeight() > 0 && last <= room) return true;
    OxaTraceCondition(file, __LINE__, facility, L"the output rows at dstPitch inside pOutputFrame");
    return false;
}

}  // namespace oxa
