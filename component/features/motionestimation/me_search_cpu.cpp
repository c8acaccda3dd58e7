// MEVectorsSearchAdvKernelCPU: the block search on locked host copies, block
// rows top to bottom, blocks left to right; the reference of the kernel.
#include <cstdlib>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "features/motionestimation/me_unit_support.h"
#include "features/motionestimation/me_search_math.cl.h"
#include "features/motionestimation/me_search_units.h"
#include "features/motionestimation/vectors_me2.h"
#include "oxa/cpu/locked_memory.h"
#include "oxa/cpu/matrix2d_accessor.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"MEVectorsSearchAdvKernelCPU";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/motionestimation/mevectorssearchadvkernelcpu";

// Cannot be changed alone: BlockSad loads 16 bytes per row, and Parametric takes pixel 8 as the
// centre of the block.
constexpr int kBlock = 16;

using Picture = OxaMatrix2DAccessor<const oxa_uint8, AddressStrait>;
using CandidateMap = OxaMatrix2D<oxa_uint64, AddressStrait>;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The pixel at (x, y), both clamped to the picture.
int PixelAt(const Picture& p, int x, int y) {
    return p.Element(Clamp(x, 0, p.GetWidth() - 1), Clamp(y, 0, p.GetHeight() - 1));
}

// width x height pixels from (x, y), both coordinates clamped (edge replication).
void CopyClamped(const Picture& p, int x, int y, int width, int height, oxa_uint8* out) {
    const int lastX = p.GetWidth() - 1;
    for (int j = 0; j < height; ++j) {
        // The row is clamped once per line and the column per pixel. With x = -3 the first four
        // output pixels all repeat column 0.
        const oxa_uint8* row = &p.Element(0, Clamp(y + j, 0, p.GetHeight() - 1));
        for (int i = 0; i < width; ++i) out[j * width + i] = row[Clamp(x + i, 0, lastX)];
    }
}

// The SAD of two 16 x 16 blocks, rows aStride and bStride bytes apart.
oxa_uint32 BlockSad(const oxa_uint8* a, int aStride, const oxa_uint8* b, int bStride) {
#ifdef __SSE2__
    __m128i sum = _mm_setzero_si128();
    for (int j = 0; j < kBlock; ++j) {
        const __m128i ra = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + j * aStride));
        const __m128i rb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + j * bStride));
        // _mm_sad_epu8 leaves one sum for each 8-byte half, so the two halves are added at the
        // end. The total is at most 256 * 255 = 65280 and fits the 16 cost bits of a candidate
        // word.
        sum = _mm_add_epi64(sum, _mm_sad_epu8(ra, rb));
    }
    return static_cast<oxa_uint32>(_mm_cvtsi128_si32(sum) + _mm_cvtsi128_si32(_mm_srli_si128(sum, 8)));
#else
    oxa_uint32 sum = 0;
    for (int j = 0; j < kBlock; ++j)
        for (int i = 0; i < kBlock; ++i) sum += static_cast<oxa_uint32>(std::abs(a[j * aStride + i] - b[j * bStride + i]));
    return sum;
#endif
}

// Translation, rotation and zoom fitted by least squares to the block at
// (x0, y0) of first against second at the block search's offset, centre
// (cx, cy) plus (dx, dy); the refined (dx, dy), or (dx, dy) itself when the
// system is singular or a step is 0.75 or more. Pixels outside the pictures
// repeat the edge.
MeSubPel Parametric(const Picture& first, const Picture& second, int x0, int y0, int cx, int cy, int dx, int dy) {
    // The normal equations of the fit: a gathers the products of the four basis values, b their
    // products with the negated error.
    float a[4][4] = {}, b[4] = {};
    for (int y = y0; y < y0 + kBlock; ++y)
        for (int x = x0; x < x0 + kBlock; ++x) {
            const int sx = x + cx + dx, sy = y + cy + dy;
            // Coordinates from the centre of the block, -8 to 7, so that rotation and zoom turn
            // about it and not about the picture's corner.
            const float xr = static_cast<float>(x - x0 - 8), yr = static_cast<float>(y - y0 - 8);
            const float e = static_cast<float>(PixelAt(second, sx, sy) - PixelAt(first, x, y));
            const float gx = static_cast<float>(PixelAt(second, sx + 1, sy) - PixelAt(second, sx - 1, sy)) / 2.0f;
            const float gy = static_cast<float>(PixelAt(second, sx, sy + 1) - PixelAt(second, sx, sy - 1)) / 2.0f;
            // The image change per unit of shift in x, shift in y, rotation and zoom, in that
            // order; only the first two results are used at the end.
            const float phi[4] = {gx, gy, xr * gy - yr * gx, xr * gx + yr * gy};
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 4; ++c) a[r][c] += phi[r] * phi[c];
                b[r] -= phi[r] * e;
            }
        }
    const MeSubPel none{static_cast<float>(dx), static_cast<float>(dy)};
    for (int k = 0; k < 4; ++k) {
        // Rows are swapped only when the pivot is exactly zero. A flat area has zero gradients and
        // so no pivot at all, and the offset comes back unrefined.
        if (a[k][k] == 0.0f) {
            int swap = k + 1;
            while (swap < 4 && a[swap][k] == 0.0f) ++swap;
            if (swap == 4) return none;
            for (int c = 0; c < 4; ++c) std::swap(a[k][c], a[swap][c]);
            std::swap(b[k], b[swap]);
        }
        for (int r = k + 1; r < 4; ++r) {
            const float f = a[r][k] / a[k][k];
            for (int c = k; c < 4; ++c) a[r][c] -= f * a[k][c];
            b[r] -= f * b[k];
        }
    }
    // Back substitution, last unknown first. Each axis is then judged alone: with (dx, dy) = (3,
    // -2), a solution of 0.5 and 0.9 gives (3.5, -2).
    float p[4];
    for (int k = 3; k >= 0; --k) {
        float s = b[k];
        for (int c = k + 1; c < 4; ++c) s -= a[k][c] * p[c];
        p[k] = s / a[k][k];
    }
    // second(s + p) ~ second(s) + g p = first: the block moves by (dx, dy) + p.
    return {std::abs(p[0]) < 0.75f ? static_cast<float>(dx) + p[0] : static_cast<float>(dx),
            std::abs(p[1]) < 0.75f ? static_cast<float>(dy) + p[1] : static_cast<float>(dy)};
}

struct SearchInputs {
    Picture first;
    Picture second;
    OxaMatrix2DAccessor<MEVector, AddressStrait> vectors;
    // Uses the clamping accessor because the offset added to the block position can lead outside
    // the field.
    OxaMatrix2DAccessor<const MEVector, AddressClamp> history;
    OxaMatrix2DAccessor<MEVectorAddInfo, AddressStrait> addInfo;
    // The first two global coefficients, cut to whole pixels: a rival search centre, and the
    // predictor after a cut.
    int gpx, gpy;
    // Lowers the penalty weight: 0.02 scales it by 0.6, and 0.04 or more by the minimum of 0.2.
    float sceneValue;
    bool recentCut;
    // The search radius: offsets run from -r to r - 1 on both axes.
    int r;
    oxa_uint32 direction;
    bool halfPelOutput;
    // 1 refines by the spline, 0 by Parametric; larger values skip the refinement.
    oxa_uint32 halfPelType;
};

// The search of block (bx, by), its map of 2r x 2r candidates in map.
void SearchBlock(const SearchInputs& in, int bx, int by, CandidateMap& map, std::vector<oxa_uint8>& window) {
    const int r = in.r, x0 = kBlock * bx, y0 = kBlock * by, n = kBlock + 2 * r;
    oxa_uint8 block[kBlock * kBlock], moved[kBlock * kBlock];
    CopyClamped(in.first, x0, y0, kBlock, kBlock, block);
    const auto sadAt = [&](int px, int py) {
        CopyClamped(in.second, x0 + px, y0 + py, kBlock, kBlock, moved);
        return BlockSad(block, kBlock, moved, kBlock);
    };
    // On entry the field holds the prediction in whole pixels; on return it holds the result in
    // half pixels.
    const MEVector cur = in.vectors(bx, by);
    const oxa_uint32 zeroSad = sadAt(0, 0), candSad = sadAt(cur.x, cur.y), globSad = sadAt(in.gpx, in.gpy);
    // On a tie the block's own prediction stays the centre.
    const bool global = globSad < candSad;
    const int cx = global ? in.gpx : cur.x, cy = global ? in.gpy : cur.y;

    // Copied once with the edges repeated, so the candidates need no clamping of their own; offset
    // (0, 0) starts at row r, column r of the window.
    CopyClamped(in.second, x0 + cx - r, y0 + cy - r, n, n, window.data());
    oxa_uint32 best = 0xFFFFFFFFu, worst = 0;
    for (int dy = -r; dy < r; ++dy)
        for (int dx = -r; dx < r; ++dx) {
            // SAD 300 at dx = -1, dy = 2 packs to 0x012C02FF. Comparing whole words orders by cost
            // first; among equal costs an offset of 0 or more comes before a negative one, dy
            // before dx.
            const oxa_uint32 word = me_word(BlockSad(block, kBlock, &window[(dy + r) * n + dx + r], n), dx, dy);
            map(dx + r, dy + r) = word;
            best = word < best ? word : best;
            worst = word > worst ? word : worst;
        }
    // The best candidate at least r away from the winner. There always is one: the range is 2r
    // wide, so it reaches r or more to one side of any position.
    oxa_uint32 next = 0xFFFFFFFFu;
    for (int dy = -r; dy < r; ++dy)
        for (int dx = -r; dx < r; ++dx) {
            const int ex = dx - me_dx(best), ey = dy - me_dy(best);
            const oxa_uint32 word = static_cast<oxa_uint32>(map(dx + r, dy + r));
            if (ex * ex + ey * ey >= r * r && word < next) next = word;
        }
    // SADs of 640, 1536 and 4608 map to 128, 1024 and 4096, which gives 255 * 896 / 3968, cut to
    // 57.
    const int conf = me_confidence(me_cost(best), me_cost(next), me_cost(worst));
    // Continuing with confidence 57 and a scene value of 0.02: 199 * 640 / 256 = 497.5, times 0.6,
    // gives 298.
    const int weight = me_penalty_weight(conf, me_cost(best), in.sceneValue);
    int predX = in.gpx, predY = in.gpy;
    if (!in.recentCut) {
        // A prediction of 40 pixels reads the history 2 blocks further on; with direction 1 the
        // sum -2 + 0.5 truncates to -1.
        const MEVector h = in.history(bx + me_history_offset(cur.x, static_cast<int>(in.direction)),
                                      by + me_history_offset(cur.y, static_cast<int>(in.direction)));
        // The history is in half pixels, while the candidates are compared in whole ones.
        predX = h.x / 2;
        predY = h.y / 2;
    }
    // Caps the squared distance that is penalised: 24 for a zero predictor, 14 for (1, 3), 8 once
    // its length reaches 4.
    const int limit = me_penalty_limit(predX, predY);

    oxa_uint32 chosen = 0xFFFFFFFFu;
    for (int dy = -r; dy < r; ++dy)
        for (int dx = -r; dx < r; ++dx) {
            oxa_uint64& slot = map(dx + r, dy + r);
            const oxa_uint32 word = static_cast<oxa_uint32>(slot);
            // With weight 298 and limit 14, a candidate (1, 2) away from the predictor adds 5 *
            // 298 / 2 = 745, so SAD 640 becomes 1385. The position bits stay as they were.
            const oxa_uint32 penalised = me_with_cost(
                word, me_penalised_cost(me_cost(word), cx + dx - predX, cy + dy - predY, limit, weight));
            // Written back because the spline below works on penalised costs; the confidence above
            // needed the plain ones, so this pass comes after it.
            slot = penalised;
            chosen = penalised < chosen ? penalised : chosen;
        }
    const int bdx = me_dx(chosen), bdy = me_dy(chosen);
    int vx = 2 * (cx + bdx), vy = 2 * (cy + bdy);
    // The margin of 2 keeps the 5 x 5 patch around the winner inside the map; with r of 1 or 2 no
    // block is refined. A window whose worst SAD is 4096 or less is left at whole pixels.
    if (me_cost(worst) > 4096 && in.halfPelOutput && me_abs(bdx) < r - 2 && me_abs(bdy) < r - 2 &&
        in.halfPelType <= 1) {
        MeSubPel f;
        if (in.halfPelType == 1) {
            unsigned int words[25];
            for (int j = 0; j < 5; ++j)
                for (int i = 0; i < 5; ++i)
                    words[5 * j + i] = static_cast<unsigned int>(map(bdx + i - 2 + r, bdy + j - 2 + r));
            const MeSubPel at = me_spline_refine(words);
            f = {static_cast<float>(bdx) + at.x, static_cast<float>(bdy) + at.y};
        } else {
            f = Parametric(in.first, in.second, x0, y0, cx, cy, bdx, bdy);
        }
        // Centre 3 and offset -1.25 make 1.75 pixels, or 3.5 half pixels, which rounds up to 4.
        vx = me_refined_component(cx, f.x);
        vy = me_refined_component(cy, f.y);
    }
    // The penalised cost of the winner, replaced by the plain SAD if the zero vector wins.
    oxa_uint32 outSad = me_cost(chosen);
    // At confidence 57 the margin is 32 * 199 = 6368, so a zero SAD of 1000 wins only against a
    // cost above 7368.
    if (me_zero_wins(zeroSad, conf, outSad)) {
        vx = vy = 0;
        outSad = zeroSad;
    }
    // Overwriting the prediction in place is possible because a block reads no vector but its own
    // from this field.
    in.vectors(bx, by) = MEVector{static_cast<oxa_int16>(vx), static_cast<oxa_int16>(vy)};
    in.addInfo(bx, by) = MEVectorAddInfo{static_cast<oxa_int16>(outSad), static_cast<oxa_int16>(conf)};
}

}  // namespace

OxaResult MEVectorsSearchAdvKernelCPU::Search(OxaImage* first, OxaImage* second, OxaImage* vectors,
                                              OxaBuffer* globalCoeffs, OxaImage* historyVectors, OxaImage* addInfo,
                                              oxa_uint32 step, oxa_uint32 direction, OxaBuffer* sceneChange,
                                              bool halfPelOutput, const oxa_uint32& halfPelType) {
    const OxaResult checked = MESearchCheckArguments(kFile, kFacility, first, second, vectors, globalCoeffs,
                                                     historyVectors, addInfo, sceneChange);
    if (checked != OxaResult::Ok) return checked;
    // The step becomes the radius, and at most 8 keeps the offsets within the signed bytes of a
    // candidate word.
    if (step < 1 || step > 8) {
        OxaTraceCondition(kFile, __LINE__, kFacility, L"step >= 1 && step <= 8");
        return OxaResult::InvalidArgument;
    }
    OxaLockedMemory<OxaBuffer> scene(sceneChange, OxaLock::Read);
    OXA_CHECKED(L"sceneChange->Lock(OxaLock::Read, &pScene)", scene.LockResult());
    OxaLockedMemory<OxaImage> firstLock(first, OxaLock::Read);
    OXA_CHECKED(L"first->Lock(OxaLock::Read, &pFirst)", firstLock.LockResult());
    // Stays unlocked when both pictures are one image, which is then locked just once and read
    // through firstLock.
    OxaLockedMemory<OxaImage> secondLock;
    if (second != first)
        OXA_CHECKED(L"second->Lock(OxaLock::Read, &pSecond)", secondLock.Lock(second, OxaLock::Read));
    // Needs both directions: the predictions are read and the results replace them.
    OxaLockedMemory<OxaImage> vectorsLock(vectors, OxaLock::ReadWrite);
    OXA_CHECKED(L"vectors->Lock(OxaLock::ReadWrite, &pVectors)", vectorsLock.LockResult());
    OxaLockedMemory<OxaImage> historyLock(historyVectors, OxaLock::Read);
    OXA_CHECKED(L"historyVectors->Lock(OxaLock::Read, &pHistory)", historyLock.LockResult());
    OxaLockedMemory<OxaImage> addInfoLock(addInfo, OxaLock::ReadWrite);
    OXA_CHECKED(L"addInfo->Lock(OxaLock::ReadWrite, &pAddInfo)", addInfoLock.LockResult());
    OxaLockedMemory<OxaBuffer> coeffs(globalCoeffs, OxaLock::Read);
    OXA_CHECKED(L"globalCoeffs->Lock(OxaLock::Read, &pCoeffs)", coeffs.LockResult());

    const oxa_int32 width = first->GetWidth(), height = first->GetHeight();
    const oxa_int32 fieldW = vectors->GetWidth(), fieldH = vectors->GetHeight(), fieldPitch = vectors->GetPitch();
    const oxa_uint8* secondData = second != first ? secondLock.Data() : firstLock.Data();
    const SearchInputs in{Picture(width, height, first->GetPitch(), firstLock.Data()),
                          Picture(width, height, second->GetPitch(), secondData),
                          {fieldW, fieldH, fieldPitch, vectorsLock.As<MEVector>()},
                          {fieldW, fieldH, fieldPitch, historyLock.As<const MEVector>()},
                          {fieldW, fieldH, fieldPitch, addInfoLock.As<MEVectorAddInfo>()},
                          me_truncate_coefficient(coeffs.As<const float>()[0]),
                          me_truncate_coefficient(coeffs.As<const float>()[1]),
                          scene.As<const float>()[0],
                          (scene.As<const oxa_uint32>()[1] & 15u) != 0,
                          static_cast<int>(step),
                          direction,
                          halfPelOutput,
                          halfPelType};
    // Sized for the largest area a block copies, 32 x 32 bytes at radius 8, and reused by all
    // blocks.
    std::vector<oxa_uint8> window(static_cast<qor_size>((kBlock + 2 * in.r) * (kBlock + 2 * in.r)));
    for (int by = 0; by < fieldH; ++by) {
        // Blocks of a row share the map without clearing it, since SearchBlock fills every cell
        // before reading any.
        CandidateMap map(2 * in.r, 2 * in.r);
        for (int bx = 0; bx < fieldW; ++bx) SearchBlock(in, bx, by, map, window);
    }

    // Unlocked explicitly, in reverse order of locking, so that the result of each unlock is
    // checked before Ok is returned.
    OXA_CHECKED(L"globalCoeffs->Unlock()", coeffs.Unlock());
    OXA_CHECKED(L"addInfo->Unlock()", addInfoLock.Unlock());
    OXA_CHECKED(L"historyVectors->Unlock()", historyLock.Unlock());
    OXA_CHECKED(L"vectors->Unlock()", vectorsLock.Unlock());
    OXA_CHECKED(L"second->Unlock()", secondLock.Unlock());
    OXA_CHECKED(L"first->Unlock()", firstLock.Unlock());
    OXA_CHECKED(L"sceneChange->Unlock()", scene.Unlock());
    return OxaResult::Ok;
}

}  // namespace oxa
