// The CPU units of the directional deinterlacer: the arithmetic of
// directional_math.cl.h over locked host memory, in the kernels' order.
#include <algorithm>
#include <cstring>

#include "features/deinterlace/directional_checks.h"
#include "features/deinterlace/directional_math.cl.h"
#include "features/deinterlace/directional_units.h"
#include "oxa/cpu/locked_memory.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"deinterlacedirectionalunitscpu";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/deinterlace/deinterlacedirectionalunitscpu";

// Locks object, traces a lock that fails or yields no memory.
template <class T>
OxaResult LockChecked(OxaLockedMemory<T>& memory, T* object, OxaLock lock, const wchar_t* call,
                      const wchar_t* pointerTest) {
    OXA_CHECKED(call, memory.Lock(object, lock));
    // A lock can report success and still give no memory. Turning that into Fail here lets the
    // units use As without testing the pointer again.
    if (!memory.template As<void>()) {
        OxaTraceCondition(kFile, __LINE__, kFacility, pointerTest);
        return OxaResult::Fail;
    }
    return OxaResult::Ok;
}

// Builds a read-only view counted in bytes, not pixels, so x runs to width times pixel size. The
// view points into the locked memory and may be used only while that lock is held.
DirPlane PlaneOf(OxaImage* image, const OxaLockedMemory<OxaImage>& memory) {
    const oxa_int32 width = image->GetWidth() * image->GetPixelSize();
    return DirPlane{OxaMatrix2DAccessor<const oxa_uint8, AddressStrait>(width, image->GetHeight(), image->GetPitch(),
                                                                          memory.As<const oxa_uint8>()),
                    image->GetHeight()};
}

// A byte of a locked image.
oxa_uint8& At(OxaImage* image, const OxaLockedMemory<OxaImage>& memory, oxa_int32 x, oxa_int32 y) {
    // The row is cast first, so the offset is computed in qor_size. There is no range test: the
    // loops that call it must keep x and y inside the image.
    return memory.As<oxa_uint8>()[static_cast<qor_size>(y) * image->GetPitch() + x];
}

// Copies each row i of field (width bytes) to row 2i + t of out.
void CopyFieldRows(OxaImage* out, const OxaLockedMemory<OxaImage>& outMem, OxaImage* field,
                   const OxaLockedMemory<OxaImage>& fieldMem, oxa_int32 width, oxa_int32 rows, oxa_int32 t) {
    // The second condition matters for an output of 2 * rows - 1 rows: with 540 field rows, 1079
    // output rows and t = 1, the last field row would land on row 1079 and is left out.
    for (oxa_int32 i = 0; i < rows && 2 * i + t < out->GetHeight(); ++i)
        std::memcpy(&At(out, outMem, 0, 2 * i + t), &At(field, fieldMem, 0, i), static_cast<size_t>(width));
}

}  // namespace

OxaResult PullDownDetectCPU::PullDownDetect(OxaBuffer* pPullDownData, OxaImage* pCurrField, OxaImage* pNextField2,
                                            oxa_int32 top0bot1) {
    if (!DirPullDownFits(kFile, kFacility, pPullDownData, pCurrField, pNextField2)) return OxaResult::InvalidArgument;
    OxaLockedMemory<OxaBuffer> record;
    OxaLockedMemory<OxaImage> curr, next2;
    // Each lock is tried only if the one before succeeded, so locked keeps the first error and it
    // is returned before any plane is read.
    OxaResult locked = LockChecked(record, pPullDownData, OxaLock::ReadWrite, L"pPullDownData->Lock( OxaLock::ReadWrite, reinterpret_cast<void**>(&pPullDownDataHost) )", L"pPullDownDataHost != NULL");
    if (locked == OxaResult::Ok) locked = LockChecked(curr, pCurrField, OxaLock::Read, L"pCurrField->Lock( OxaLock::Read, reinterpret_cast<void**>(&pCurrFieldHost) )", L"pCurrFieldHost != NULL");
    if (locked == OxaResult::Ok) locked = LockChecked(next2, pNextField2, OxaLock::Read, L"pNextField2->Lock( OxaLock::Read, reinterpret_cast<void**>(&pNextField2Host) )", L"pNextField2Host != NULL");
    if (locked != OxaResult::Ok) return locked;
    const DirPlane c = PlaneOf(pCurrField, curr);
    const DirPlane n = PlaneOf(pNextField2, next2);
    const oxa_int32 width = c.view.GetWidth();
    const oxa_int32 height = c.height;
    oxa_int32 total = 0;
    for (oxa_int32 ty = 0; ty < height; ty += DIR_PD_ROWS)
        for (oxa_int32 tx = 0; tx < width; tx += DIR_PD_BYTES) {
            // Even and odd rows are summed apart, so each is scaled on its own below.
            oxa_int32 sums[2] = {0, 0};
            // The bound lets r reach height, one row past the end, and the break takes that back
            // for even heights. An odd height keeps the extra row so that the parities stay
            // balanced: with height 5 in one block, rows 0, 2, 4 and rows 1, 3, 5 give three rows
            // to each sum. dir_at has to accept that extra row.
            for (oxa_int32 r = ty; r < ty + DIR_PD_ROWS && r <= height; ++r) {
                if (r == height && height % 2 == 0) break;
                for (oxa_int32 x = tx; x < std::min(tx + DIR_PD_BYTES, width); ++x)
                    sums[r % 2] += dir_abs(dir_at(n, x, 0, r) - dir_at(c, x, 0, r));
            }
            // Each sum is shifted before the two are added, so small differences vanish per block
            // and per parity. Sums of 500 and 500 add 0, whereas shifting their total of 1000
            // would add 1. Merging the shifts would change the counts.
            total += (sums[0] >> 9) + (sums[1] >> 9);
        }
    // Word 1 of the parity's group is a running count: word 1 for parity 0, word 5 for parity 1.
    // It grows with each call until TemporalProcessing for the opposite parity moves it on and
    // clears it.
    record.As<oxa_int32>()[4 * top0bot1 + 1] += total;
    // The planes are unlocked by hand, so that an Unlock that fails is reported to the caller.
    OXA_CHECKED(L"pNextField2->Unlock()", next2.Unlock());
    OXA_CHECKED(L"pCurrField->Unlock()", curr.Unlock());
    OXA_CHECKED(L"pPullDownData->Unlock()", record.Unlock());
    return OxaResult::Ok;
}

OxaResult SpatialProcessingCPU::SpatialProcessing(OxaImage* pPlaneOut, OxaImage* pSpatialOut, OxaImage* pCurrField,
                                                  oxa_int32 top0bot1) {
    if (!DirSpatialFits(kFile, kFacility, pPlaneOut, pSpatialOut, pCurrField)) return OxaResult::InvalidArgument;
    const DirLumaSize size = DirLumaSizeOf(pCurrField, pPlaneOut);
    const oxa_int32 t = top0bot1;
    OxaLockedMemory<OxaImage> out, field, store;
    OxaResult locked = LockChecked(out, pPlaneOut, OxaLock::Write, L"pPlaneOut->Lock( OxaLock::Write, reinterpret_cast<void**>(&pPlaneOutHost) )", L"pPlaneOutHost != NULL");
    if (locked == OxaResult::Ok) locked = LockChecked(field, pCurrField, OxaLock::Read, L"pCurrField->Lock( OxaLock::Read, reinterpret_cast<void**>(&pCurrFieldHost) )", L"pCurrFieldHost != NULL");
    if (locked != OxaResult::Ok) return locked;
    // The field's own rows go unchanged to output rows 2i + t. The rows between them, 2i + 1 - t,
    // are filled later by TemporalProcessing from the codes stored below, so the output lock can
    // be released before the store is locked.
    CopyFieldRows(pPlaneOut, out, pCurrField, field, size.width, size.height, t);
    OXA_CHECKED(L"pPlaneOut->Unlock()", out.Unlock());
    locked = LockChecked(store, pSpatialOut, OxaLock::Write, L"pSpatialOut->Lock( OxaLock::Write, reinterpret_cast<void**>(&pSpatialOutHost) )", L"pSpatialOutHost != NULL");
    if (locked != OxaResult::Ok) return locked;
    const DirPlane plane = PlaneOf(pCurrField, field);
    const int hd1 = size.width >= 1280;
    for (oxa_int32 i = 0; i < size.height; ++i) {
        // Marks the missing row that has a field row on one side only. With t = 1 the missing rows
        // are 2i, and row 0 has nothing above it; with t = 0 they are 2i + 1, and the last one,
        // row 1079 for 540 field rows, has nothing below it.
        const int edge = (i == 0 && t == 1) || (i == size.height - 1 && t == 0);
        DirWindow window;
        for (oxa_int32 x0 = 0; x0 < size.storeWidth; x0 += 4) {
            // i - t is the field row just above the missing output row: row i for t = 0 and row i
            // - 1 for t = 1. At i = 0 with t = 1 it is -1, which dir_window has to accept.
            dir_window(plane, i - t, x0, &window);
            uint chosen[4], alt[4];
            dir_spatial_codes(&window, x0, hd1, edge, chosen, alt);
            for (oxa_int32 k = 0; k < 4; ++k) {
                // The two codes of a byte lie one above the other, chosen in row 2i and alt in row
                // 2i + 1, so a reader of the store must double the field row.
                At(pSpatialOut, store, x0 + k, 2 * i) = static_cast<oxa_uint8>(chosen[k]);
                At(pSpatialOut, store, x0 + k, 2 * i + 1) = static_cast<oxa_uint8>(alt[k]);
            }
        }
    }
    OXA_CHECKED(L"pCurrField->Unlock()", field.Unlock());
    OXA_CHECKED(L"pSpatialOut->Unlock()", store.Unlock());
    return OxaResult::Ok;
}

OxaResult TemporalProcessingCPU::TemporalProcessing(OxaImage* pPlaneOut, OxaImage* pSpatialIn, OxaBuffer* pMotionMap,
                                                    OxaImage* pPastDiff, OxaImage* pFutrDiff,
                                                    OxaBuffer* pPullDownData, OxaImage* pCurrField,
                                                    OxaImage* pPrevField1, OxaImage* pPrevField2,
                                                    OxaImage* pNextField1, OxaImage* pNextField2, oxa_int32 mode) {
    OxaImage* const fields[5] = {pCurrField, pPrevField1, pPrevField2, pNextField1, pNextField2};
    if (!DirTemporalFits(kFile, kFacility, pPlaneOut, pSpatialIn, pMotionMap, pPastDiff, pFutrDiff, pPullDownData,
                         fields))
        return OxaResult::InvalidArgument;
    const DirLumaSize size = DirLumaSizeOf(pCurrField, pPlaneOut);
    // Only bit 0 of mode is the parity; the remaining bits go to dir_pulldown_state below.
    const oxa_int32 t = mode & 1;
    OxaLockedMemory<OxaImage> out, codes, pastDiff, futrDiff, curr, prev1, prev2, next1, next2;
    OxaLockedMemory<OxaBuffer> record, map;
    OxaResult locked = LockChecked(out, pPlaneOut, OxaLock::Write, L"pPlaneOut->Lock( OxaLock::Write, reinterpret_cast<void**>(&pPlaneOutHost) )", L"pPlaneOutHost != NULL");
    if (locked == OxaResult::Ok) locked = LockChecked(codes, pSpatialIn, OxaLock::Read, L"pSpatialIn->Lock( OxaLock::Read, reinterpret_cast<void**>(&pSpatialInHost) )", L"pSpatialInHost != NULL");
    if (locked == OxaResult::Ok) locked = LockChecked(pastDiff, pPastDiff, OxaLock::Read, L"pPastDiff->Lock( OxaLock::Read, reinterpret_cast<void**>(&pPastDiffHost) )", L"pPastDiffHost != NULL");
    if (locked == OxaResult::Ok) locked = LockChecked(futrDiff, pFutrDiff, OxaLock::Write, L"pFutrDiff->Lock( OxaLock::Write, reinterpret_cast<void**>(&pFutrDiffHost) )", L"pFutrDiffHost != NULL");
    if (locked == OxaResult::Ok) locked = LockChecked(record, pPullDownData, OxaLock::ReadWrite, L"pPullDownData->Lock( OxaLock::ReadWrite, reinterpret_cast<void**>(&pPullDownDataHost) )", L"pPullDownDataHost != NULL");
    // ReadWrite, because the loop replaces two bits of a map byte at a time and has to keep the
    // other six.
    if (locked == OxaResult::Ok) locked = LockChecked(map, pMotionMap, OxaLock::ReadWrite, L"pMotionMap->Lock( OxaLock::ReadWrite, reinterpret_cast<void**>(&pMotionMapHost) )", L"pMotionMapHost != NULL");
    if (locked == OxaResult::Ok) locked = LockChecked(curr, pCurrField, OxaLock::Read, L"pCurrField->Lock( OxaLock::Read, reinterpret_cast<void**>(&pCurrFieldHost) )", L"pCurrFieldHost != NULL");
    if (locked == OxaResult::Ok) locked = LockChecked(prev1, pPrevField1, OxaLock::Read, L"pPrevField1->Lock( OxaLock::Read, reinterpret_cast<void**>(&pPrevField1Host) )", L"pPrevField1Host != NULL");
    if (locked == OxaResult::Ok) locked = LockChecked(prev2, pPrevField2, OxaLock::Read, L"pPrevField2->Lock( OxaLock::Read, reinterpret_cast<void**>(&pPrevField2Host) )", L"pPrevField2Host != NULL");
    if (locked == OxaResult::Ok) locked = LockChecked(next1, pNextField1, OxaLock::Read, L"pNextField1->Lock( OxaLock::Read, reinterpret_cast<void**>(&pNextField1Host) )", L"pNextField1Host != NULL");
    if (locked == OxaResult::Ok) locked = LockChecked(next2, pNextField2, OxaLock::Read, L"pNextField2->Lock( OxaLock::Read, reinterpret_cast<void**>(&pNextField2Host) )", L"pNextField2Host != NULL");
    // Nothing has been written up to here, so a failed lock leaves the record's counts and the
    // planes as they were.
    if (locked != OxaResult::Ok) return locked;

    oxa_int32* words = record.As<oxa_int32>();
    const oxa_int32 other = 4 * (1 - t);
    int c = 0;
    // Reads the three words of this field's own parity. The result steers every pixel of the field
    // through dir_temporal, and c comes back through the pointer for the record update below.
    const int state = dir_pulldown_state(words[4 * t], words[4 * t + 1], words[4 * t + 2], mode >> 1,
                                         dir_pulldown_blocks(size.width, size.height), &c);
    // Prepares the other parity's group for its next field. The running count must be moved to
    // word 0 before it is cleared, or it would be lost: with t = 0 and a count of 37 in word 5,
    // word 4 becomes 37 and word 5 becomes 0. The next PullDownDetect of that parity then counts
    // from zero. Only the other group is written, so the words read above stay intact.
    words[other] = words[other + 1];
    words[other + 1] = 0;
    words[other + 2] = c - 1;
    words[other + 3] = 0;

    const DirTemporalInputs in{PlaneOf(pCurrField, curr),     PlaneOf(pPrevField1, prev1),
                               PlaneOf(pNextField1, next1),   PlaneOf(pNextField2, next2),
                               PlaneOf(pSpatialIn, codes),    PlaneOf(pPastDiff, pastDiff)};
    const int hd1 = size.width >= 1280;
    // Rounded up, so a partial last texel counts: 1918 bytes make 480 texels.
    const oxa_int32 texels = (size.width + 3) / 4;
    const oxa_int32 mapRow = DirMotionRowBytes(pPlaneOut);
    oxa_uint8* motion = map.As<oxa_uint8>();
    DirColumns cols;
    for (oxa_int32 i = 0; i < size.height; ++i) {
        // The missing row beside field row i, the counterpart of the rows that SpatialProcessing
        // copied to 2i + t.
        const oxa_int32 outRow = 2 * i + 1 - t;
        const DirTemporalWindow window{&in, i, t};
        for (oxa_int32 x0 = 0; x0 < size.storeWidth; x0 += DIR_SPAN) {
            // The columns of a span are worked out once and shared by its pixels. Entry k stands
            // for column x0 - 3 + k, so the pixel at x0 finds itself at entry 3 with three columns
            // to its left. In the first span this starts at column -3.
            for (int k = 0; k < DIR_SPAN_COLS; ++k) dir_temporal_column(&window, x0 - 3 + k, hd1, &cols, k);
            for (oxa_int32 x = x0; x < std::min(x0 + DIR_SPAN, size.storeWidth); ++x) {
                const oxa_int32 j = x / 4;
                // False in the first and last field row and in the first and last texel of a row.
                // For 1920 bytes there are 480 texels, so j from 1 to 478, that is x from 4 to
                // 1915, counts as interior.
                const int interior = i > 0 && i < size.height - 1 && j > 0 && j < texels - 1;
                const DirTemporalResult r = dir_temporal(&window, x, hd1, state, interior, &cols, x - x0);
                // storeWidth can reach past the field's width into the pitch padding. The output
                // is written only within the width, while the difference map and the motion map
                // are filled over the whole store.
                if (x < size.width && outRow < pPlaneOut->GetHeight())
                    At(pPlaneOut, out, x, outRow) = static_cast<oxa_uint8>(r.out);
                At(pFutrDiff, futrDiff, x, i) = static_cast<oxa_uint8>(r.fd);
                // A map byte holds the 2-bit codes of four neighbouring bytes of the row, the
                // leftmost in the lowest bits. For x = 6, j is 1 and the shift is 4, so bits 4 and
                // 5 of byte 1 are replaced. r.code must lie in 0 to 3, or it would spill into the
                // next code.
                oxa_uint8& byte = motion[static_cast<qor_size>(i) * mapRow + j];
                const int shift = 2 * (x % 4);
                byte = static_cast<oxa_uint8>((byte & ~(3 << shift)) | (r.code << shift));
            }
        }
    }
    OXA_CHECKED(L"pNextField2->Unlock()", next2.Unlock());
    OXA_CHECKED(L"pNextField1->Unlock()", next1.Unlock());
    OXA_CHECKED(L"pPrevField2->Unlock()", prev2.Unlock());
    OXA_CHECKED(L"pPrevField1->Unlock()", prev1.Unlock());
    OXA_CHECKED(L"pCurrField->Unlock()", curr.Unlock());
    OXA_CHECKED(L"pMotionMap->Unlock()", map.Unlock());
    OXA_CHECKED(L"pPullDownData->Unlock()", record.Unlock());
    OXA_CHECKED(L"pFutrDiff->Unlock()", futrDiff.Unlock());
    OXA_CHECKED(L"pPastDiff->Unlock()", pastDiff.Unlock());
    OXA_CHECKED(L"pSpatialIn->Unlock()", codes.Unlock());
    OXA_CHECKED(L"pPlaneOut->Unlock()", out.Unlock());
    return OxaResult::Ok;
}

OxaResult TemporalChromaProcessingCPU::TemporalChromaProcessing(OxaImage* pPlaneOut, OxaBuffer* pMotionMap,
                                                                OxaImage* pCurrField, OxaImage* pPrevField,
                                                                OxaImage* pNextField, oxa_int32 top0bot1) {
    if (!DirChromaFits(kFile, kFacility, pPlaneOut, pMotionMap, pCurrField, pPrevField, pNextField))
        return OxaResult::InvalidArgument;
    const oxa_int32 t = top0bot1;
    OxaLockedMemory<OxaImage> out, curr, prev, next;
    OxaLockedMemory<OxaBuffer> map;
    OxaResult locked = LockChecked(out, pPlaneOut, OxaLock::Write, L"pPlaneOut->Lock( OxaLock::Write, reinterpret_cast<void**>(&pPlaneOutHost) )", L"pPlaneOutHost != NULL");
    if (locked == OxaResult::Ok) locked = LockChecked(curr, pCurrField, OxaLock::Read, L"pCurrField->Lock( OxaLock::Read, reinterpret_cast<void**>(&pCurrFieldHost) )", L"pCurrFieldHost != NULL");
    if (locked == OxaResult::Ok) locked = LockChecked(prev, pPrevField, OxaLock::Read, L"pPrevField->Lock( OxaLock::Read, reinterpret_cast<void**>(&pPrevFieldHost) )", L"pPrevFieldHost != NULL");
    if (locked == OxaResult::Ok) locked = LockChecked(next, pNextField, OxaLock::Read, L"pNextField->Lock( OxaLock::Read, reinterpret_cast<void**>(&pNextFieldHost) )", L"pNextFieldHost != NULL");
    if (locked == OxaResult::Ok) locked = LockChecked(map, pMotionMap, OxaLock::Read, L"pMotionMap->Lock( OxaLock::Read, reinterpret_cast<void**>(&pMotionMapHost) )", L"pMotionMapHost != NULL");
    if (locked != OxaResult::Ok) return locked;
    const DirPlane c = PlaneOf(pCurrField, curr);
    const DirPlane p = PlaneOf(pPrevField, prev);
    const DirPlane n = PlaneOf(pNextField, next);
    const oxa_int32 width = c.view.GetWidth();
    const oxa_int32 rows = c.height;
    // The output stays locked after this copy, because the loop below fills the rows in between
    // through the same memory.
    CopyFieldRows(pPlaneOut, out, pCurrField, curr, width, rows, t);
    const oxa_int32 mapRow = DirMotionRowBytes(pPlaneOut);
    // Keeps the second map row in range for an output of odd height. With 1079 output rows, t = 1
    // and i = 539, row 2i + 1 would be 1079 and is held at 1078.
    const oxa_int32 lastMapRow = pPlaneOut->GetHeight() - 1;
    const oxa_uint8* motion = map.As<const oxa_uint8>();
    for (oxa_int32 i = 0; i < rows && 2 * i + 1 - t < pPlaneOut->GetHeight(); ++i) {
        // Map rows are luma field rows, and chroma field row i covers two of them, 2i and 2i + 1.
        const oxa_uint8* m0 = motion + static_cast<qor_size>(std::min(2 * i, lastMapRow)) * mapRow;
        const oxa_uint8* m1 = motion + static_cast<qor_size>(std::min(2 * i + 1, lastMapRow)) * mapRow;
        for (oxa_int32 x = 0; x < width; ++x) {
            // Chroma bytes go in pairs, and both bytes of a pair share one code. x = 6 and x = 7
            // give lane 2, so they use lanes 2 and 3 of map byte 1.
            const int lane = 2 * ((x / 2) % 2);
            const int both = m0[x / 4] & m1[x / 4];
            // Joins the codes of two lanes in two map rows with AND, so a bit survives only if all
            // four codes have it: 3, 3, 1 and 3 give 1.
            const int code = (both >> (2 * lane)) & (both >> (2 * lane + 2)) & 3;
            // Rows i - t and i + 1 - t of the current field lie above and below the missing row,
            // while row i of a field of the opposite parity lies on it. At the borders the first
            // two can be row -1 or one row past the end, so dir_at has to accept both.
            At(pPlaneOut, out, x, 2 * i + 1 - t) = static_cast<oxa_uint8>(
                dir_chroma(dir_at(c, x, 0, i - t), dir_at(c, x, 0, i + 1 - t), dir_at(p, x, 0, i), dir_at(n, x, 0, i), code));
        }
    }
    OXA_CHECKED(L"pMotionMap->Unlock()", map.Unlock());
    OXA_CHECKED(L"pNextField->Unlock()", next.Unlock());
    OXA_CHECKED(L"pPrevField->Unlock()", prev.Unlock());
    OXA_CHECKED(L"pCurrField->Unlock()", curr.Unlock());
    OXA_CHECKED(L"pPlaneOut->Unlock()", out.Unlock());
    return OxaResult::Ok;
}

}  // namespace oxa
