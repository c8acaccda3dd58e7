/*
 * Turns the sizes of the planes and buffers handed to the directional units into pass or fail, so
 * that a unit can refuse a call before it binds or locks anything. Each condition goes through one
 * helper that traces a failure and hands the result back, so conditions chain with && and stop at
 * the first that fails. Null tests come first because the size tests dereference the pointers. The
 * temporal check builds on the spatial one, with the current field as the measure for both.
 */
#include "features/deinterlace/directional_checks.h"

#include "oxa/trace.h"

namespace oxa {

namespace {

// The width is widened before the multiplication, so the product is formed in 64 bits.
oxa_int64 RowBytes(OxaImage* image) { return static_cast<oxa_int64>(image->GetWidth()) * image->GetPixelSize(); }

// Measures the image's width, not its pitch, so padding at the end of a row does not count as
// room.
bool Holds(OxaImage* image, oxa_int64 rowBytes, oxa_int64 rows) {
    return RowBytes(image) >= rowBytes && image->GetHeight() >= rows;
}

// The condition text tells failures apart, since the line number passed on is the same for all of
// them.
bool Check(bool fits, const wchar_t* file, const wchar_t* facility, const wchar_t* condition) {
    if (!fits) OxaTraceCondition(file, __LINE__, facility, condition);
    return fits;
}

// Eight words are two groups of four, one per field parity: the CPU units index them as 4 * parity
// + 0 to 3.
constexpr qor_size kRecordBytes = 8 * sizeof(oxa_int32);

}  // namespace

// storeWidth follows the output's pitch and may exceed width: a field row of 1918 bytes and an
// output pitch of 2048 give width 1918 and storeWidth 2048.
DirLumaSize DirLumaSizeOf(OxaImage* pCurrField, OxaImage* pPlaneOut) {
    return {static_cast<oxa_int32>(RowBytes(pCurrField)), pCurrField->GetHeight(), 4 * DirMotionRowBytes(pPlaneOut)};
}

bool DirPullDownFits(const wchar_t* file, const wchar_t* facility, OxaBuffer* pPullDownData, OxaImage* pCurrField,
                     OxaImage* pNextField2) {
    return Check(pPullDownData && pCurrField && pNextField2, file, facility,
                 L"pPullDownData != NULL && pCurrField != NULL && pNextField2 != NULL") &&
           Check(pPullDownData->GetSize() >= kRecordBytes, file, facility,
                 L"pPullDownData->GetSize() >= 8 * sizeof(oxa_int32)");
}

bool DirSpatialFits(const wchar_t* file, const wchar_t* facility, OxaImage* pPlaneOut, OxaImage* pSpatialOut,
                    OxaImage* pCurrField) {
    if (!Check(pPlaneOut && pSpatialOut && pCurrField, file, facility,
               L"pPlaneOut != NULL && pSpatialOut != NULL && pCurrField != NULL"))
        return false;
    const DirLumaSize size = DirLumaSizeOf(pCurrField, pPlaneOut);
    // Both images need two rows per field row: the output interleaves copied and computed rows,
    // and the store keeps two rows of codes. A field of 540 rows asks for 1080 rows of each.
    return Check(Holds(pPlaneOut, size.width, 2 * static_cast<oxa_int64>(size.height)), file, facility,
                 L"pPlaneOut holds two rows per field row") &&
           Check(Holds(pSpatialOut, size.storeWidth, 2 * static_cast<oxa_int64>(size.height)), file, facility,
                 L"pSpatialOut holds two code rows per field row");
}

bool DirTemporalFits(const wchar_t* file, const wchar_t* facility, OxaImage* pPlaneOut, OxaImage* pSpatialIn,
                     OxaBuffer* pMotionMap, OxaImage* pPastDiff, OxaImage* pFutrDiff, OxaBuffer* pPullDownData,
                     OxaImage* const fields[5]) {
    bool present = pMotionMap && pPastDiff && pFutrDiff && pPullDownData;
    for (int k = 0; k < 5; ++k) present = present && fields[k];
    // The spatial check tests pPlaneOut and pSpatialIn for null, which is why present leaves them
    // out. It has to pass before DirLumaSizeOf reads the output's pitch.
    if (!Check(present, file, facility, L"every plane != NULL") ||
        !DirSpatialFits(file, facility, pPlaneOut, pSpatialIn, fields[0]))
        return false;
    const DirLumaSize size = DirLumaSizeOf(fields[0], pPlaneOut);
    return Check(Holds(pPastDiff, size.storeWidth, size.height) && Holds(pFutrDiff, size.storeWidth, size.height),
                 file, facility, L"the difference maps hold the field") &&
           Check(pMotionMap->GetSize() >= static_cast<qor_size>(size.height) * DirMotionRowBytes(pPlaneOut), file,
                 facility, L"pMotionMap holds the field's rows") &&
           Check(pPullDownData->GetSize() >= kRecordBytes, file, facility,
                 L"pPullDownData->GetSize() >= 8 * sizeof(oxa_int32)");
}

// Counts whole rows only, and yields 0 for a pitch below 4 instead of dividing by zero. With a
// pitch of 2048 a row is 512 bytes, so a map of 276480 bytes has 540 rows.
oxa_int32 DirMotionRows(OxaBuffer* pMotionMap, OxaImage* pPlaneOut) {
    const oxa_int32 rowBytes = DirMotionRowBytes(pPlaneOut);
    return rowBytes > 0 ? static_cast<oxa_int32>(pMotionMap->GetSize() / static_cast<qor_size>(rowBytes)) : 0;
}

bool DirChromaFits(const wchar_t* file, const wchar_t* facility, OxaImage* pPlaneOut, OxaBuffer* pMotionMap,
                   OxaImage* pCurrField, OxaImage* pPrevField, OxaImage* pNextField) {
    if (!Check(pPlaneOut && pMotionMap && pCurrField && pPrevField && pNextField, file, facility,
               L"every plane != NULL"))
        return false;
    const oxa_int64 rows = pCurrField->GetHeight();
    // One row less than double is enough, so an output of odd height passes: 540 field rows accept
    // 1079 output rows. The CPU loops therefore also stop at the output's height.
    return Check(Holds(pPlaneOut, RowBytes(pCurrField), 2 * rows - 1), file, facility,
                 L"pPlaneOut holds two rows per field row") &&
           Check(DirMotionRows(pMotionMap, pPlaneOut) >= pPlaneOut->GetHeight(), file, facility,
                 L"pMotionMap holds a row per output row");
}

}  // namespace oxa
