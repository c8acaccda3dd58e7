// FrameTemporalDenoiseCPU and FieldTemporalDenoiseCPU: the kernels' rules on
// locked host memory, byte by byte.
#include "features/temporaldenoise/temporal_denoise_support.h"
#include "features/temporaldenoise/temporal_denoise_units.h"
#include "oxa/cpu/locked_memory.h"
#include "oxa/cpu/matrix2d_accessor.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"TemporalDenoiseCPU";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/temporaldenoisefilter/temporaldenoisecpu";

using ConstBytes = OxaMatrix2DAccessor<const oxa_uint8, AddressClamp>;
using Bytes = OxaMatrix2DAccessor<oxa_uint8, AddressClamp>;

// The source, previous output and destination as byte matrices.
struct DenoisePlanes {
    // The matrices are as wide as the row has bytes, so a UV plane of 960 pixels is 1920 elements
    // wide and x counts bytes.
    ConstBytes cur;
    ConstBytes prev;
    Bytes dst;
};

// Row y + dy of the plane, clamped into it.
const oxa_uint8* Row(const ConstBytes& plane, oxa_int32 y, oxa_int32 dy) { return &plane(0, y + dy); }

// The frame rule: rows y-2 .. y+2 of the column bound the blend.
void FrameDenoise(const DenoisePlanes& p, oxa_float coeff) {
    for (oxa_int32 y = 0; y < p.cur.GetHeight(); ++y) {
        // At the borders the clamped rows repeat the edge: for y = 0 both t1 and t2 are row 0, and
        // the bound comes from rows 0 to 2.
        const oxa_uint8 *c = Row(p.cur, y, 0), *t1 = Row(p.cur, y, -1), *t2 = Row(p.cur, y, -2);
        const oxa_uint8 *b1 = Row(p.cur, y, 1), *b2 = Row(p.cur, y, 2), *prev = Row(p.prev, y, 0);
        oxa_uint8* out = &p.dst(0, y);
        // The five bytes compared share one x, so in the interleaved UV plane U is bound by U and
        // V by V.
        for (oxa_int32 x = 0; x < p.cur.GetWidth(); ++x) {
            // The current byte is part of the bound, so the range is never empty. For a column of
            // 10, 12, 11, 13 and 12, lo is 10 and hi is 13; a blend of 20, pulled up by an old
            // bright output, is cut to 13. This limits the trail that the previous output can
            // leave.
            const int lo = Min5(t1[x], t2[x], b1[x], b2[x], c[x]);
            const int hi = Max5(t1[x], t2[x], b1[x], b2[x], c[x]);
            // lo and hi are byte values, so the cast after the clamp loses nothing.
            out[x] = static_cast<oxa_uint8>(std::clamp(TemporalDenoiseBlend(c[x], prev[x], coeff), lo, hi));
        }
    }
}

// The field rule: rows of the field are two apart; a column whose rows
// y-6 .. y+6 span more than 12 is also bound by bytes x-2 .. x+2 of its row.
void FieldDenoise(const DenoisePlanes& p, oxa_float coeff) {
    for (oxa_int32 y = 0; y < p.cur.GetHeight(); ++y) {
        const oxa_uint8 *t1 = Row(p.cur, y, -2), *t2 = Row(p.cur, y, -4), *t3 = Row(p.cur, y, -6);
        const oxa_uint8 *b1 = Row(p.cur, y, 2), *b2 = Row(p.cur, y, 4), *b3 = Row(p.cur, y, 6);
        const oxa_uint8* prev = Row(p.prev, y, 0);
        oxa_uint8* out = &p.dst(0, y);
        for (oxa_int32 x = 0; x < p.cur.GetWidth(); ++x) {
            const int cur = p.cur(x, y);
            const int loV = Min5(t1[x], t2[x], b1[x], b2[x], cur);
            const int hiV = Max5(t1[x], t2[x], b1[x], b2[x], cur);
            // Rows y-6 and y+6 widen the range that is tested but not the bound itself. With loV
            // 100, hiV 108, t3 95 and b3 104, the range is 108 - 95 = 13, while the blend is still
            // held to 100 .. 108.
            const int range = std::max({hiV, int{t3[x]}, int{b3[x]}}) - std::min({loV, int{t3[x]}, int{b3[x]}});
            int value = std::clamp(TemporalDenoiseBlend(cur, prev[x], coeff), loV, hiV);
            // A range of exactly 12 still counts as flat and skips the horizontal bound.
            if (range > 12) {
                const int h0 = p.cur(x - 2, y), h1 = p.cur(x - 1, y), h3 = p.cur(x + 1, y), h4 = p.cur(x + 2, y);
                // The current byte lies in both windows, so they overlap and the second clamp
                // cannot push the value out of the vertical one. With cur 104, a value of 108 and
                // a row window of 102 .. 105, the result is 105.
                value = std::clamp(value, Min5(h0, h1, cur, h3, h4), Max5(h0, h1, cur, h3, h4));
            }
            out[x] = static_cast<oxa_uint8>(value);
        }
    }
}

// Locks the three images, runs rule over them and unlocks them.
OxaResult DenoiseOnHost(OxaImage* pSrcCur, OxaImage* pSrcPrev, OxaImage* pDst, oxa_float coeff,
                        void (*rule)(const DenoisePlanes&, oxa_float)) {
    const OxaResult fits = CheckDenoiseImages(pSrcCur, pSrcPrev, pDst, kFile, kFacility);
    if (fits != OxaResult::Ok) return fits;
    // The sources are locked for reading and the destination for writing. The filter passes three
    // different images here, so none is locked twice.
    OxaLockedMemory<OxaImage> cur(pSrcCur, OxaLock::Read);
    OXA_CHECKED(L"pSrcCur->Lock( OxaLock::Read, reinterpret_cast<void**>(&pSrcCurMem) )",
                cur.LockResult());
    OxaLockedMemory<OxaImage> prev(pSrcPrev, OxaLock::Read);
    OXA_CHECKED(L"pSrcPrev->Lock( OxaLock::Read, reinterpret_cast<void**>(&pSrcPrevMem) )",
                prev.LockResult());
    OxaLockedMemory<OxaImage> dst(pDst, OxaLock::Write);
    OXA_CHECKED(L"pDst->Lock( OxaLock::Write, reinterpret_cast<void**>(&pDstMem) )",
                dst.LockResult());
    // A lock can report success and still give no pointer, so the pointers are tested too; the
    // trace names the first one missing.
    const wchar_t* missing = !cur.Data() ? L"pSrcCurMem != NULL" : !prev.Data() ? L"pSrcPrevMem != NULL"
                             : !dst.Data() ? L"pDstMem != NULL" : nullptr;
    if (missing) {
        OxaTraceCondition(kFile, __LINE__, kFacility, missing);
        return OxaResult::Fail;
    }
    // Width and rows come from the source for all three matrices, while the pitch is taken from
    // each image, as their rows may be padded differently.
    const oxa_int32 rowBytes = pSrcCur->GetPixelSize() * pSrcCur->GetWidth();
    const oxa_int32 rows = pSrcCur->GetHeight();
    rule(DenoisePlanes{ConstBytes(rowBytes, rows, pSrcCur->GetPitch(), cur.Data()),
                       ConstBytes(rowBytes, rows, pSrcPrev->GetPitch(), prev.Data()),
                       Bytes(rowBytes, rows, pDst->GetPitch(), dst.Data())},
         coeff);
    // Unlocked explicitly, in reverse order of locking, so that a failing unlock is traced and
    // returned instead of the result being Ok.
    OXA_CHECKED(L"pDst->Unlock()", dst.Unlock());
    OXA_CHECKED(L"pSrcPrev->Unlock()", prev.Unlock());
    OXA_CHECKED(L"pSrcCur->Unlock()", cur.Unlock());
    return OxaResult::Ok;
}

}  // namespace

// Both host units share the locking and checks of DenoiseOnHost and differ in the rule they hand
// it.
OxaResult FrameTemporalDenoiseCPU::Denoise(OxaImage* pSrcImage, OxaImage* pPrevDstImage, OxaImage* pDstImage,
                                           oxa_float coeff) {
    return DenoiseOnHost(pSrcImage, pPrevDstImage, pDstImage, coeff, &FrameDenoise);
}

OxaResult FieldTemporalDenoiseCPU::Denoise(OxaImage* pSrcImage, OxaImage* pPrevDstImage, OxaImage* pDstImage,
                                           oxa_float coeff) {
    return DenoiseOnHost(pSrcImage, pPrevDstImage, pDstImage, coeff, &FieldDenoise);
}

}  // namespace oxa
