// The CPU deblocking units: the kernels' arithmetic on locked host copies.
#include <cstring>

#include "features/deblocking/deblocking_math.cl.h"
#include "features/deblocking/deblocking_support.h"
#include "features/deblocking/deblocking_units.h"
#include "oxa/cpu/locked_memory.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"deblockingcpu";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/compressionartifactsremoval/deblockingunitscpu";

// One component of a plane seen along the boundaries of a pass: At(pos, line)
// is the sample at position pos across the boundaries on line line along them
// (vertical boundaries: column pos of row line; horizontal ones: transposed).
class PassView {
public:
    // The view only borrows data, so it must not outlive the lock that the pointer came from. Of
    // width and height it keeps just the one that counts lines along the boundaries.
    PassView(oxa_uint8* data, oxa_int32 pitch, oxa_int32 width, oxa_int32 height, oxa_int32 pixelBytes,
             oxa_int32 component, bool horizontal)
        : m_data(data), m_pitch(pitch), m_pixelBytes(pixelBytes), m_component(component), m_horizontal(horizontal),
          m_lines(horizontal ? width : height) {}

    // Returns a reference into the locked plane, so the smoothing writes through it even though
    // the view is const. Nothing is bounds-checked; callers keep pos and line inside the plane. In
    // a horizontal pass At(13, 4) is column 4 of row 13: with one byte per pixel and a pitch of
    // 2048, that is offset 13 * 2048 + 4 = 26628. The casts widen the factors before they are
    // multiplied, so a large plane does not overflow 32 bits.
    oxa_uint8& At(oxa_int32 pos, oxa_int32 line) const {
        const oxa_int32 x = m_horizontal ? line : pos;
        const oxa_int32 y = m_horizontal ? pos : line;
        return m_data[static_cast<qor_size>(y) * m_pitch + static_cast<qor_size>(x) * m_pixelBytes + m_component];
    }
    float Value(oxa_int32 pos, oxa_int32 line) const { return At(pos, line); }
    // Lines of the plane: rows for vertical boundaries, columns for horizontal ones.
    oxa_int32 Lines() const { return m_lines; }

private:
    oxa_uint8* m_data;
    oxa_int32 m_pitch;
    oxa_int32 m_pixelBytes;
    // Byte offset within a pixel: 0 for luma, 0 or 1 for the two interleaved chroma components.
    oxa_int32 m_component;
    bool m_horizontal;
    oxa_int32 m_lines;
};

// The boundary after block across (8 across + 7 | 8 across + 8) on the eight
// lines of block along: its ten-line window, the first and last line limited
// to the plane.
DbkBoundary Detect(const PassView& view, oxa_int32 across, oxa_int32 along, float threshold) {
    DbkLine lines[10];
    for (oxa_int32 r = 0; r < 10; ++r) {
        const oxa_int32 line = dbk_clamp_int(8 * along - 1 + r, 0, view.Lines() - 1);
        // Three samples on each side: block 2 gives positions 21 to 26, with the boundary between
        // 23 and 24. The last three lie in the next block, so across must not be the last one.
        const oxa_int32 p = 8 * across + 5;
        lines[r] = dbk_line(view.Value(p, line), view.Value(p + 1, line), view.Value(p + 2, line),
                            view.Value(p + 3, line), view.Value(p + 4, line), view.Value(p + 5, line));
    }
    return dbk_detect(lines[0], lines[1], lines[2], lines[3], lines[4], lines[5], lines[6], lines[7], lines[8],
                      lines[9], threshold);
}

// Smooths the eight lines of one luma boundary in place. Positions 8 across + 6 to 8 across + 9
// are written, while the next boundary reads from 8 across + 13 on, so boundaries of one pass do
// not influence each other and their order is free.
void SmoothLuma(const PassView& view, oxa_int32 across, oxa_int32 along, oxa_int32 mode, float w) {
    const oxa_int32 p = 8 * across + 5;
    for (oxa_int32 r = 0; r < 8; ++r) {
        const oxa_int32 line = 8 * along + r;
        const DbkSmoothed s = dbk_smooth_luma(view.Value(p, line), view.Value(p + 1, line), view.Value(p + 2, line),
                                              view.Value(p + 3, line), view.Value(p + 4, line),
                                              view.Value(p + 5, line), mode, w);
        // In mode 1 the outer two samples come back as the whole numbers they were, and rounding
        // leaves them unchanged.
        view.At(p + 1, line) = static_cast<oxa_uint8>(dbk_byte(s.p2));
        view.At(p + 2, line) = static_cast<oxa_uint8>(dbk_byte(s.p3));
        view.At(p + 3, line) = static_cast<oxa_uint8>(dbk_byte(s.p4));
        view.At(p + 4, line) = static_cast<oxa_uint8>(dbk_byte(s.p5));
    }
}

// One component across the chroma boundary after chroma block across.
void SmoothChroma(const PassView& view, oxa_int32 across, oxa_int32 along) {
    // Two samples on each side suffice here. The boundary lies between chroma positions 8 across +
    // 7 and 8 across + 8.
    const oxa_int32 p = 8 * across + 6;
    DbkChromaMeasure m = dbk_chroma_start();
    for (oxa_int32 r = 0; r < 8; ++r) {
        const oxa_int32 line = 8 * along + r;
        dbk_chroma_line(&m, view.Value(p, line), view.Value(p + 1, line), view.Value(p + 2, line),
                        view.Value(p + 3, line));
    }
    // One weight holds for all eight lines, so measuring has to finish before any line is changed.
    // A step of 2 between flat sides sums to 16 over the lines, passes the limit of about 9 and
    // gives weight 1; a step of 1 sums to 8 and gives 0.
    const float w = dbk_chroma_weight(m);
    // Weight 0 would write back the same bytes, so leaving here only saves the work.
    if (!(w > 0.0f)) return;
    for (oxa_int32 r = 0; r < 8; ++r) {
        const oxa_int32 line = 8 * along + r;
        // Copied first because both new samples are made from old values: without the copies, the
        // second would be computed from an already smoothed c2. With w = 1, 100 100 | 102 102
        // becomes 100 101 | 101 102.
        const float c1 = view.Value(p, line), c2 = view.Value(p + 1, line);
        const float c3 = view.Value(p + 2, line), c4 = view.Value(p + 3, line);
        view.At(p + 1, line) = static_cast<oxa_uint8>(dbk_byte(dbk_smooth_chroma(c1, c2, c3, w)));
        view.At(p + 2, line) = static_cast<oxa_uint8>(dbk_byte(dbk_smooth_chroma(c4, c3, c2, w)));
    }
}

// The outline of block (bx, by) in white.
void DrawBlock(oxa_uint8* luma, oxa_int32 pitch, oxa_int32 bx, oxa_int32 by) {
    for (oxa_int32 r = 0; r < 8; ++r) {
        oxa_uint8* row = luma + static_cast<qor_size>(8 * by + r) * pitch + 8 * bx;
        // The first and last rows are filled over their whole width; the six between get only
        // their two end samples.
        if (r == 0 || r == 7) {
            std::memset(row, 255, 8);
        } else {
            row[0] = 255;
            row[7] = 255;
        }
    }
}

// Both removal passes: the luma boundaries of the flag and weight maps, then
// the chroma boundaries with their own test.
OxaResult Remove(OxaImage* pYInOut, OxaImage* pUVInOut, OxaBuffer* pFlag, OxaBuffer* pWeights, bool drawBlocks,
                 bool horizontal) {
    // Runs before any lock, so a bad argument leaves nothing locked, and its size guarantees are
    // what keep the loops below inside both planes and both maps.
    const OxaResult checked = DeblockingCheckPlanes(kFile, kFacility, pYInOut, pUVInOut, {pFlag, pWeights});
    if (checked != OxaResult::Ok) return checked;
    OxaLockedMemory<OxaImage> luma, chroma;
    OxaLockedMemory<OxaBuffer> flags, weights;
    OXA_CHECKED(L"pYInOut->Lock(OxaLock::ReadWrite, (void**)&pLumaInOutData)",
                luma.Lock(pYInOut, OxaLock::ReadWrite));
    OXA_CHECKED(L"pUVInOut->Lock(OxaLock::ReadWrite, (void**)&pChromaInOutData)",
                chroma.Lock(pUVInOut, OxaLock::ReadWrite));
    OXA_CHECKED(L"pFlag->Lock(OxaLock::Read, (void**)&pFlagData)", flags.Lock(pFlag, OxaLock::Read));
    OXA_CHECKED(L"pWeights->Lock(OxaLock::Read, (void**)&pWeightsData)", weights.Lock(pWeights, OxaLock::Read));

    const DeblockingBlockMap map = DeblockingBlockMapOf(pYInOut->GetWidth(), pYInOut->GetHeight());
    const PassView lumaView(luma.As<oxa_uint8>(), pYInOut->GetPitch(), pYInOut->GetWidth(), pYInOut->GetHeight(), 1,
                            0, horizontal);
    const oxa_int32* flag = flags.As<oxa_int32>();
    const float* weight = weights.As<float>();
    // Blocks across the pass's boundaries and along them.
    const oxa_int32 acrossBlocks = horizontal ? map.height : map.width;
    const oxa_int32 alongBlocks = horizontal ? map.width : map.height;
    for (oxa_int32 along = 0; along < alongBlocks; ++along)
        for (oxa_int32 across = 0; across < acrossBlocks - 1; ++across) {
            // Turns pass coordinates back into image coordinates, since the maps are stored row by
            // row in both passes.
            const oxa_int32 bx = horizontal ? along : across;
            const oxa_int32 by = horizontal ? across : along;
            const qor_size index = static_cast<qor_size>(by) * map.width + bx;
            // Mode 0 gives strength 0 whatever the weight is. That matters after averaging, which
            // can give a block with mode 0 a weight above 0 from its neighbours.
            const float w = dbk_luma_strength(flag[index], weight[index]);
            if (w > 0.0f) SmoothLuma(lumaView, across, along, flag[index], w);
            // Tests the map's weight and not w, so blocks of mode 0 are outlined too. Drawing
            // comes after the block's own boundary is smoothed, and later boundaries of the same
            // row or column start beyond the block, so the outline stays sharp.
            if (drawBlocks && weight[index] > 0.1f) DrawBlock(luma.As<oxa_uint8>(), pYInOut->GetPitch(), bx, by);
        }
    // The chroma loops use neither map: SmoothChroma decides from the samples alone. Each
    // component is measured and smoothed by itself, so one may change where the other does not.
    for (oxa_int32 component = 0; component < 2; ++component) {
        const PassView chromaView(chroma.As<oxa_uint8>(), pUVInOut->GetPitch(), pUVInOut->GetWidth(),
                                  pUVInOut->GetHeight(), 2, component, horizontal);
        // Halving the block counts gives 8 x 8 chroma blocks, each covering 16 x 16 luma samples.
        // An odd count is rounded down, as in DeblockingCheckPlanes: 135 block rows give 67 chroma
        // rows.
        for (oxa_int32 along = 0; along < alongBlocks / 2; ++along)
            for (oxa_int32 across = 0; across < acrossBlocks / 2 - 1; ++across) SmoothChroma(chromaView, across, along);
    }

    // Unlocked one by one through the checking macro, so a failing unlock is noticed here rather
    // than passing as Ok.
    OXA_CHECKED(L"pYInOut->Unlock()", luma.Unlock());
    OXA_CHECKED(L"pUVInOut->Unlock()", chroma.Unlock());
    OXA_CHECKED(L"pFlag->Unlock()", flags.Unlock());
    OXA_CHECKED(L"pWeights->Unlock()", weights.Unlock());
    return OxaResult::Ok;
}

}  // namespace

OxaResult DeblockingDetectBlocksCPU::DetectBlocks(OxaImage* pYIn, OxaBuffer* pFlagV, OxaBuffer* pFlagH,
                                                  OxaBuffer* pWeightsV, OxaBuffer* pWeightsH, oxa_int32 strength) {
    const OxaResult checked = DeblockingCheckPlane(kFile, kFacility, pYIn, {pFlagV, pFlagH, pWeightsV, pWeightsH});
    if (checked != OxaResult::Ok) return checked;
    OxaLockedMemory<OxaImage> luma;
    OxaLockedMemory<OxaBuffer> flagV, flagH, weightsV, weightsH;
    OXA_CHECKED(L"pYIn->Lock(OxaLock::Read, (void**)&pHostYIn)", luma.Lock(pYIn, OxaLock::Read));
    OXA_CHECKED(L"pFlagV->Lock(OxaLock::ReadWrite, (void**)&pHostFlagV)", flagV.Lock(pFlagV, OxaLock::ReadWrite));
    OXA_CHECKED(L"pFlagH->Lock(OxaLock::ReadWrite, (void**)&pHostFlagH)", flagH.Lock(pFlagH, OxaLock::ReadWrite));
    OXA_CHECKED(L"pWeightsV->Lock(OxaLock::ReadWrite, (void**)&pHostWeightsV)",
                weightsV.Lock(pWeightsV, OxaLock::ReadWrite));
    OXA_CHECKED(L"pWeightsH->Lock(OxaLock::ReadWrite, (void**)&pHostWeightsH)",
                weightsH.Lock(pWeightsH, OxaLock::ReadWrite));

    const DeblockingBlockMap map = DeblockingBlockMapOf(pYIn->GetWidth(), pYIn->GetHeight());
    // The loops below never write the last column of the vertical maps or the last row of the
    // horizontal ones. Clearing gives those entries mode 0 and weight 0, so no stale value reaches
    // the averaging or the removal.
    for (const OxaLockedMemory<OxaBuffer>* m : {&flagV, &flagH, &weightsV, &weightsH})
        std::memset(m->As<oxa_uint8>(), 0, 4 * map.Blocks());
    // The same for the whole plane: strength 50 gives 18 * 50 - 116 = 784, while strengths up to
    // 12 all give the lower limit of 100.
    const float threshold = dbk_threshold(strength);
    for (const bool horizontal : {false, true}) {
        const PassView view(luma.As<oxa_uint8>(), pYIn->GetPitch(), pYIn->GetWidth(), pYIn->GetHeight(), 1, 0,
                            horizontal);
        oxa_int32* flag = (horizontal ? flagH : flagV).As<oxa_int32>();
        float* weight = (horizontal ? weightsH : weightsV).As<float>();
        // Vertical boundaries drop the last block column, horizontal ones the last block row: 239
        // x 135 and 240 x 134 boundaries for 1920 x 1080.
        for (oxa_int32 by = 0; by < map.height - (horizontal ? 1 : 0); ++by)
            for (oxa_int32 bx = 0; bx < map.width - (horizontal ? 0 : 1); ++bx) {
                // Detect takes the block across the boundary first, which is the row for
                // horizontal boundaries, hence the swapped arguments.
                const DbkBoundary b = horizontal ? Detect(view, by, bx, threshold) : Detect(view, bx, by, threshold);
                const qor_size index = static_cast<qor_size>(by) * map.width + bx;
                weight[index] = b.weight;
                flag[index] = b.mode;
            }
    }

    OXA_CHECKED(L"pYIn->Unlock()", luma.Unlock());
    OXA_CHECKED(L"pFlagV->Unlock()", flagV.Unlock());
    OXA_CHECKED(L"pFlagH->Unlock()", flagH.Unlock());
    OXA_CHECKED(L"pWeightsV->Unlock()", weightsV.Unlock());
    OXA_CHECKED(L"pWeightsH->Unlock()", weightsH.Unlock());
    return OxaResult::Ok;
}

// Averages each weight map from its input into its output. The modes are not touched, so they
// still decide later whether and how a boundary is smoothed.
OxaResult DeblockingProcessWeightMapCPU::ProcessWeightMap(OxaBuffer* pWeightsVIn, OxaBuffer* pWeightsHIn,
                                                          OxaBuffer* pWeightsVOut, OxaBuffer* pWeightsHOut,
                                                          oxa_uint32 blockMapWidth, oxa_uint32 blockMapHeight) {
    const DeblockingBlockMap map{static_cast<oxa_int32>(blockMapWidth), static_cast<oxa_int32>(blockMapHeight)};
    const OxaResult checked =
        DeblockingCheckMaps(kFile, kFacility, map, {pWeightsVIn, pWeightsHIn, pWeightsVOut, pWeightsHOut});
    if (checked != OxaResult::Ok) return checked;
    OxaLockedMemory<OxaBuffer> vIn, hIn, vOut, hOut;
    OXA_CHECKED(L"pWeightsVIn->Lock(OxaLock::Read, (void**)&pHostWeightsVIn)", vIn.Lock(pWeightsVIn, OxaLock::Read));
    OXA_CHECKED(L"pWeightsHIn->Lock(OxaLock::Read, (void**)&pHostWeightsHIn)", hIn.Lock(pWeightsHIn, OxaLock::Read));
    OXA_CHECKED(L"pWeightsVOut->Lock(OxaLock::ReadWrite, (void**)&pHostWeightsVOut)",
                vOut.Lock(pWeightsVOut, OxaLock::ReadWrite));
    OXA_CHECKED(L"pWeightsHOut->Lock(OxaLock::ReadWrite, (void**)&pHostWeightsHOut)",
                hOut.Lock(pWeightsHOut, OxaLock::ReadWrite));

    const oxa_int32 w = map.width;
    for (const bool horizontal : {false, true}) {
        // Input and output have to be different buffers; in place, the upper and left neighbours
        // would already be averaged when they are read.
        const float* in = (horizontal ? hIn : vIn).As<float>();
        float* out = (horizontal ? hOut : vOut).As<float>();
        for (oxa_int32 by = 0; by < map.height; ++by)
            for (oxa_int32 bx = 0; bx < w; ++bx) {
                const qor_size i = static_cast<qor_size>(by) * w + bx;
                // Blocks on the rim lack some neighbours and keep their weight, so a map less than
                // 3 blocks wide or high is simply copied. The test also keeps the unsigned index i
                // - w - 1 from wrapping below 0.
                const bool inner = bx > 0 && bx < w - 1 && by > 0 && by < map.height - 1;
                // A lone weight of 0.9 among zeros, well inside the map, spreads as 0.1 to itself
                // and its eight neighbours.
                out[i] = inner ? dbk_mean9(in[i - w - 1], in[i - w], in[i - w + 1], in[i - 1], in[i], in[i + 1],
                                           in[i + w - 1], in[i + w], in[i + w + 1])
                               : in[i];
            }
    }

    OXA_CHECKED(L"pWeightsVIn->Unlock()", vIn.Unlock());
    OXA_CHECKED(L"pWeightsHIn->Unlock()", hIn.Unlock());
    OXA_CHECKED(L"pWeightsVOut->Unlock()", vOut.Unlock());
    OXA_CHECKED(L"pWeightsHOut->Unlock()", hOut.Unlock());
    return OxaResult::Ok;
}

OxaResult DeblockingVerticalEdgesRemovalCPU::VerticalEdgesRemoval(OxaImage* pYInOut, OxaImage* pUVInOut,
                                                                  OxaBuffer* pFlag, OxaBuffer* pWeights,
                                                                  bool drawBlocks) {
    // The last argument selects the direction: false reads samples along rows, across vertical
    // boundaries.
    return Remove(pYInOut, pUVInOut, pFlag, pWeights, drawBlocks, false);
}

OxaResult DeblockingHorizontalEdgesRemovalCPU::HorizontalEdgesRemoval(OxaImage* pYInOut, OxaImage* pUVInOut,
                                                                      OxaBuffer* pFlag, OxaBuffer* pWeights,
                                                                      bool drawBlocks) {
    // With true, the view swaps rows and columns, so the same smoothing code runs down the
    // columns.
    return Remove(pYInOut, pUVInOut, pFlag, pWeights, drawBlocks, true);
}

}  // namespace oxa
