// The CPU units of the mosquito-noise filter: the kernels' arithmetic on locked host copies.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "features/mosquitonoise/mosquito_noise_checks.h"
#include "features/mosquitonoise/mosquito_noise_math.cl.h"
#include "features/mosquitonoise/mosquito_noise_units.h"
#include "oxa/cpu/locked_memory.h"
#include "oxa/trace.h"

namespace oxa {

namespace {

const wchar_t kFacility[] = L"MosquitoNoiseCPU";
const wchar_t kFile[] = L"impl/components/VideoProcessor/features/compressionartifactsremoval/mosquitonoiseremovalunitscpu";
// Tells the shared argument checks that the CPU unit is the caller.
const MnrSite kSite{kFile, kFacility};

// Rows of bytes, clamped to the last row and column.
struct ByteRows {
    // Borrowed from a lock, so the view must not be used after the unlock.
    const oxa_uint8* data;
    oxa_int32 stride;
    // May be larger than the picture's width where a map's rows are padded. It and rows must be at
    // least 1, since std::clamp is undefined when the upper bound lies below the lower one.
    oxa_int32 columns;
    oxa_int32 rows;
    // Takes coordinates outside the plane and repeats the border: At(-2, 5) gives column 0 of row
    // 5. The filters below rely on this and do no border handling of their own when they read
    // through it.
    oxa_int32 At(oxa_int32 x, oxa_int32 y) const {
        // The row is cast before the multiplication, so the offset is computed in qor_size and not
        // in 32-bit integers.
        return data[static_cast<qor_size>(std::clamp(y, 0, rows - 1)) * stride + std::clamp(x, 0, columns - 1)];
    }
};

// A locked 8-bit plane and the detail of its pixels.
struct LumaView : ByteRows {
    // Largest minus smallest value of a 4 x 4 window that is not centred: for x = 10 it covers
    // columns 8 to 11. A uniform window gives 0, and the result stays within 0 to 255, so it fits
    // a byte of the edge map.
    oxa_int32 Detail(oxa_int32 x, oxa_int32 y) const {
        // Starting at the opposite ends of the byte range makes the first pixel replace both.
        oxa_int32 lo = 255, hi = 0;
        for (oxa_int32 dy = -2; dy <= 1; ++dy)
            for (oxa_int32 dx = -2; dx <= 1; ++dx) {
                lo = std::min(lo, At(x + dx, y + dy));
                hi = std::max(hi, At(x + dx, y + dy));
            }
        return hi - lo;
    }
};

// Catches a lock that reports success yet yields a null pointer; the callers use it for the input
// image, the first plane they lock.
OxaResult NullAfterLock(const void* p) {
    if (p) return OxaResult::Ok;
    OxaTraceCondition(kFile, __LINE__, kFacility, L"pInputMem != NULL");
    return OxaResult::Fail;
}

// The largest of the values at x - radius .. x + radius of a row, clamped.
oxa_int32 LargestAround(const std::vector<oxa_uint8>& row, oxa_int32 x, oxa_int32 radius) {
    const oxa_int32 last = static_cast<oxa_int32>(row.size()) - 1;
    oxa_int32 largest = 0;
    for (oxa_int32 d = -radius; d <= radius; ++d) largest = std::max(largest, oxa_int32{row[std::clamp(x + d, 0, last)]});
    return largest;
}

// The sign of the difference is dropped, so brighter and darker neighbours at the same distance
// weigh alike. A larger s moves the lookup further along the table for the same difference.
oxa_float RangeWeight(const oxa_float* lut, oxa_float difference, oxa_float s) {
    return lut[mnr_lut_index(std::fabs(difference) * s)];
}

// One removal pass over locked planes and maps.
struct RemovePass {
    // Its columns and rows also set how many pixels a pass writes.
    ByteRows input;
    // One byte per pixel, class x 64 + gain, as the gain map unit writes it.
    const oxa_uint8* gains;
    oxa_int32 gainStride;
    // Two tables in one: the range weights from the start, and from lutOffset on three weights for
    // each class.
    const oxa_float* lut;
    oxa_uint8* output;
    oxa_int32 outputPitch;
    oxa_float gain;
    oxa_int32 lutOffset;
    bool drawGain;

    // Does not clamp, unlike the input view: the passes ask only for pixels inside the picture.
    oxa_int32 Gain(oxa_int32 x, oxa_int32 y) const { return gains[static_cast<qor_size>(y) * gainStride + x]; }
    oxa_uint8& Out(oxa_int32 x, oxa_int32 y) const { return output[static_cast<qor_size>(y) * outputPitch + x]; }

    // Reads the input and writes straight to the output. The two must be different images, because
    // later pixels still need the unfiltered neighbours.
    void Bilateral() const {
        for (oxa_int32 y = 0; y < input.rows; ++y)
            for (oxa_int32 x = 0; x < input.columns; ++x) {
                // Splits the gain byte: 150 gives class 2 and gain 22.
                const oxa_int32 v = Gain(x, y), cls = v / 64, gv = v % 64;
                // The higher the pixel's gain, the smaller s and the more tolerant the filter.
                // With gain 1, gv = 63 gives about 1, while gv = 0 gives 6300, which pushes even a
                // difference of 1 far along the table. The 0.01 keeps a zero gv from dividing by
                // zero.
                const oxa_float s = (63.0f / gain) / (static_cast<oxa_float>(gv) + 0.01f);
                const oxa_int32 c = input.At(x, y);
                // Weighted sum and weight total for each of the two rings; they stay apart because
                // each ring gets its own weight per class at the end.
                oxa_float s1 = 0.0f, w1sum = 0.0f, s2 = 0.0f, w2sum = 0.0f;
                for (oxa_int32 dy = -2; dy <= 2; ++dy)
                    for (oxa_int32 dx = -2; dx <= 2; ++dx) {
                        // The centre is handed over on its own below and must not be counted as a
                        // neighbour too.
                        if (dx == 0 && dy == 0) continue;
                        const oxa_int32 p = input.At(x + dx, y + dy);
                        const oxa_float w = RangeWeight(lut, static_cast<oxa_float>(c - p), s);
                        // The eight pixels that touch the centre, diagonals included; the other
                        // sixteen of the 5 x 5 window go to the outer ring.
                        if (std::abs(dx) <= 1 && std::abs(dy) <= 1) {
                            s1 += w * static_cast<oxa_float>(p);
                            w1sum += w;
                        } else {
                            s2 += w * static_cast<oxa_float>(p);
                            w2sum += w;
                        }
                    }
                // Three consecutive weights per class: class 2 uses entries 6, 7 and 8 after
                // lutOffset.
                const oxa_float* weights = lut + lutOffset + 3 * cls;
                const oxa_int32 out = mnr_bilateral_value(static_cast<oxa_float>(c), s1, w1sum, s2, w2sum, weights[0],
                                                          weights[1], weights[2]);
                // With drawGain the gain is drawn over pixels of classes 1 to 3; pixels of class 0
                // still show the filtered value.
                Out(x, y) = static_cast<oxa_uint8>(drawGain && cls > 0 ? mnr_draw_gain(out, gv) : out);
            }
    }

    // The five-tap mean of centre c and taps t[0..3] (before 2, 1, after 1, 2) with pixel (x, y)'s weights.
    oxa_float Separable(oxa_int32 x, oxa_int32 y, oxa_float c, const oxa_float t[4]) const {
        const oxa_int32 v = Gain(x, y);
        // Not the scale of Bilateral: here the gain multiplies gv before the 0.01 is added, so for
        // gv = 0 the result is 6300 whatever the gain is. With gv = 21 and gain 3 it is about 1.
        const oxa_float s = 63.0f / (static_cast<oxa_float>(v % 64) * gain + 0.01f);
        const oxa_float* weights = lut + lutOffset + 3 * (v / 64);
        // Only the second and third weight of the class are used; the first serves the bilateral
        // pass.
        return mnr_separable_value(c, t[0], t[1], t[2], t[3], RangeWeight(lut, c - t[0], s),
                                   RangeWeight(lut, c - t[1], s), RangeWeight(lut, c - t[2], s),
                                   RangeWeight(lut, c - t[3], s), weights[1], weights[2]);
    }

    // Filters one row at a time, first down the columns from the input and then along the row from
    // the scratch values. Both steps use the gain byte of the pixel being written.
    void Separate() const {
        const oxa_int32 last = input.columns - 1;
        // Floats, so the vertical result enters the horizontal step unrounded and each pixel is
        // rounded once.
        std::vector<oxa_float> vertical(static_cast<qor_size>(input.columns));
        for (oxa_int32 y = 0; y < input.rows; ++y) {
            for (oxa_int32 x = 0; x <= last; ++x) {
                // Taken from the input and not from rows already written; otherwise each row would
                // filter the result of the one above it.
                const oxa_float t[4] = {static_cast<oxa_float>(input.At(x, y - 2)),
                                        static_cast<oxa_float>(input.At(x, y - 1)),
                                        static_cast<oxa_float>(input.At(x, y + 1)),
                                        static_cast<oxa_float>(input.At(x, y + 2))};
                vertical[x] = Separable(x, y, static_cast<oxa_float>(input.At(x, y)), t);
            }
            // A separate loop, because pixel x needs the vertical results of x + 1 and x + 2.
            for (oxa_int32 x = 0; x <= last; ++x) {
                // The scratch row is a plain vector without the view's clamping, so the border is
                // repeated by hand: at x = 0 the first two taps are both vertical[0].
                const oxa_float t[4] = {vertical[std::max(x - 2, 0)], vertical[std::max(x - 1, 0)],
                                        vertical[std::min(x + 1, last)], vertical[std::min(x + 2, last)]};
                Out(x, y) = static_cast<oxa_uint8>(mnr_round_byte(Separable(x, y, vertical[x], t)));
            }
        }
    }
};

// Checks the arguments, locks the planes, the gain map and the LUT, runs one
// pass, unlocks in reverse order.
OxaResult RunRemovePass(OxaImage* input, OxaBuffer* gainMap, oxa_int32 mapOffset, OxaBuffer* lut, OxaImage* output,
                        oxa_int32 outputOffset, oxa_int32 width, oxa_int32 height, oxa_int32 gainStride,
                        oxa_int32 outputPitch, oxa_float gain, oxa_int32 lutOffset, bool drawGain, oxa_int32 offsetX,
                        oxa_int32 offsetY, bool separable) {
    // The map, output and picture offsets are checked here and not used afterwards; the pass
    // starts at the first byte of each plane.
    const OxaResult checked = MnrCheckRemove(kSite, input, gainMap, mapOffset, lut, output, outputOffset, width,
                                             height, gainStride, outputPitch, lutOffset, offsetX, offsetY);
    if (checked != OxaResult::Ok) return checked;
    OxaLockedMemory<OxaImage> in, out;
    OxaLockedMemory<OxaBuffer> gains, table;
    OXA_CHECKED(L"pInput->Lock( OxaLock::Read, reinterpret_cast<void**>(&pInput1) )", in.Lock(input, OxaLock::Read));
    const OxaResult mapped = NullAfterLock(in.As<void>());
    if (mapped != OxaResult::Ok) return mapped;
    OXA_CHECKED(L"pGainMap->Lock( OxaLock::Read, reinterpret_cast<void**>(&pGain) )",
                gains.Lock(gainMap, OxaLock::Read));
    OXA_CHECKED(L"pLutGlobal->Lock( OxaLock::Read, reinterpret_cast<void**>(&pLut) )", table.Lock(lut, OxaLock::Read));
    OXA_CHECKED(L"pOutput->Lock( OxaLock::Write, reinterpret_cast<void**>(&pOut) )", out.Lock(output, OxaLock::Write));
    // Filled by position, so the order must follow the fields of RemovePass. Several neighbours
    // share a type, and a swap of two integers would compile.
    const RemovePass pass{{in.As<const oxa_uint8>(), input->GetPitch(), width, height},
                          gains.As<const oxa_uint8>(),
                          gainStride,
                          table.As<const oxa_float>(),
                          out.As<oxa_uint8>(),
                          outputPitch,
                          gain,
                          lutOffset,
                          drawGain};
    if (separable)
        pass.Separate();
    else
        pass.Bilateral();
    OXA_CHECKED(L"pOutput->Unlock()", out.Unlock());
    OXA_CHECKED(L"pLutGlobal->Unlock()", table.Unlock());
    OXA_CHECKED(L"pGainMap->Unlock()", gains.Unlock());
    OXA_CHECKED(L"pInput->Unlock()", in.Unlock());
    return OxaResult::Ok;
}

}  // namespace

// The two picture offsets and the high detail threshold are unnamed because this twin does not use
// them; the threshold has its effect later, in the gain map.
OxaResult MNPixelClassifyCPU::PixelClassify(OxaImage* src, oxa_int32, oxa_int32, OxaBuffer* edgeMap,
                                            oxa_int32 edgeStride, OxaBuffer* flagMap, oxa_int32 flagStride,
                                            oxa_int32 absFlatThres, oxa_int32, oxa_int32 midDetailThres,
                                            oxa_int32 width, oxa_int32 height) {
    const OxaResult checked =
        MnrCheckPixelClassify(kSite, src, edgeMap, edgeStride, flagMap, flagStride, width, height);
    if (checked != OxaResult::Ok) return checked;
    OxaLockedMemory<OxaImage> input;
    OxaLockedMemory<OxaBuffer> edges, flags;
    OXA_CHECKED(L"pDetectFrame->Lock( OxaLock::Read, reinterpret_cast<void**>(&pInputMem) )",
                input.Lock(src, OxaLock::Read));
    const OxaResult mapped = NullAfterLock(input.As<void>());
    if (mapped != OxaResult::Ok) return mapped;
    OXA_CHECKED(L"pEdgeMap->Lock( OxaLock::Write, reinterpret_cast<void**>(&pOutputMMDiff) )",
                edges.Lock(edgeMap, OxaLock::Write));
    OXA_CHECKED(L"pFlagMap->Lock( OxaLock::Write, reinterpret_cast<void**>(&pOutputClassify) )",
                flags.Lock(flagMap, OxaLock::Write));
    // The inner braces fill the ByteRows base, since LumaView adds no fields of its own.
    const LumaView luma{{input.As<const oxa_uint8>(), src->GetPitch(), width, height}};
    oxa_uint8* pEdges = edges.As<oxa_uint8>();
    oxa_uint8* pFlags = flags.As<oxa_uint8>();
    // The padded row length. Detail is computed for the padding too, where the clamped reads
    // repeat the last real column, so later units can read whole rows without meeting stale bytes.
    const oxa_int32 rowBytes = MnrEdgeRowBytes(width);
    for (oxa_int32 y = 0; y < height; ++y)
        for (oxa_int32 x = 0; x < rowBytes; ++x)
            pEdges[static_cast<qor_size>(y) * edgeStride + x] = static_cast<oxa_uint8>(luma.Detail(x, y));
    const oxa_int32 lastColumn = rowBytes - 1;
    for (oxa_int32 cy = 0; cy < MnrCellRows(height); ++cy)
        for (oxa_int32 cx = 0; cx < MnrFlagRowBytes(width); ++cx) {
            // Columns of the cell, held to the last padded column, so a flag row that runs further
            // repeats it.
            const oxa_int32 x0 = std::min(2 * cx, lastColumn), x1 = std::min(2 * cx + 1, lastColumn);
            // Only the lower row needs a limit: with height 1081 the last cell has y0 = 1080, and
            // y1 is pulled back from 1081 to 1080.
            const oxa_int32 y0 = 2 * cy, y1 = std::min(2 * cy + 1, height - 1);
            // Computed again from the picture and not read back from the edge map, which is locked
            // for writing only.
            const oxa_int32 a = luma.Detail(x0, y0), b = luma.Detail(x1, y0);
            const oxa_int32 c = luma.Detail(x0, y1), d = luma.Detail(x1, y1);
            pFlags[static_cast<qor_size>(cy) * flagStride + cx] = static_cast<oxa_uint8>(mnr_cell_flag(
                std::max({a, b, c, d}), std::min({a, b, c, d}), midDetailThres, absFlatThres));
        }
    OXA_CHECKED(L"pFlagMap->Unlock()", flags.Unlock());
    OXA_CHECKED(L"pEdgeMap->Unlock()", edges.Unlock());
    OXA_CHECKED(L"pDetectFrame->Unlock()", input.Unlock());
    return OxaResult::Ok;
}

// Makes one pass over the blocks, then updates the record in a fixed order: counters, this frame's
// factor in the history, and the strength from the whole history.
OxaResult MNBlockClassifyCPU::BlockClassify(OxaBuffer* edgeMap, OxaBuffer* blockMap, oxa_int32 width,
                                            oxa_int32 height, oxa_int32 edgeStride, oxa_int32 blockStride,
                                            const MnrClassifyThresholds* thresholds, OxaBuffer* strengthInfo) {
    const OxaResult checked = MnrCheckBlockClassify(kSite, edgeMap, blockMap, width, height, edgeStride, blockStride,
                                                    thresholds, strengthInfo);
    if (checked != OxaResult::Ok) return checked;
    OxaLockedMemory<OxaBuffer> edges, blocks, record;
    OXA_CHECKED(L"pMapEdges->Lock( OxaLock::Read, reinterpret_cast<void**>(&pEdges) )",
                edges.Lock(edgeMap, OxaLock::Read));
    OXA_CHECKED(L"pOutMax->Lock( OxaLock::Write, reinterpret_cast<void**>(&pBlockMax) )",
                blocks.Lock(blockMap, OxaLock::Write));
    OXA_CHECKED(L"pTextureOut->Lock( OxaLock::ReadWrite, reinterpret_cast<void**>(&pTexture) )",
                record.Lock(strengthInfo, OxaLock::ReadWrite));
    const oxa_uint8* pEdges = edges.As<const oxa_uint8>();
    oxa_float* pBlocks = blocks.As<oxa_float>();
    MnrStrengthInfo* info = record.As<MnrStrengthInfo>();
    // Indexed by block kind. Three of the kinds are copied to the record; the count in the
    // remaining slot is dropped.
    oxa_uint32 counts[4] = {0, 0, 0, 0};
    for (oxa_int32 by = 0; by < MnrBlocks(height); ++by)
        for (oxa_int32 bx = 0; bx < MnrBlocks(width); ++bx) {
            oxa_int32 largest = 0, strong = 0, flat = 0;
            // Blocks at the right and lower border are cut to the picture: with width 1918 the
            // last block spans columns 1912 to 1917.
            for (oxa_int32 y = 8 * by; y < std::min(8 * by + 8, height); ++y)
                for (oxa_int32 x = 8 * bx; x < std::min(8 * bx + 8, width); ++x) {
                    const oxa_int32 e = pEdges[static_cast<qor_size>(y) * edgeStride + x];
                    largest = std::max(largest, e);
                    // Each comparison adds 0 or 1. Both are strict, so a value equal to a
                    // threshold does not count towards it.
                    strong += static_cast<oxa_float>(e) > thresholds->detailThresh;
                    flat += static_cast<oxa_float>(e) < thresholds->flatThresh;
                }
            // Written for cut blocks as well, since the gain map looks up a block for each pixel.
            pBlocks[static_cast<qor_size>(by) * blockStride + bx] = static_cast<oxa_float>(largest);
            // Cut blocks stay out of the statistics: they hold fewer than 64 pixels, and the count
            // thresholds would judge them differently from whole blocks.
            if (8 * bx + 8 <= width && 8 * by + 8 <= height)
                ++counts[mnr_block_kind(strong, flat, thresholds->edgeCountThreshold,
                                        thresholds->textureCountThreshold)];
        }
    info->textureBlocks = counts[MNR_BLOCK_TEXTURE];
    info->edgedBlocks = counts[MNR_BLOCK_EDGED];
    info->mosquitoBlocks = counts[MNR_BLOCK_MOSQUITO];
    info->reserved = 0;
    // The remainder keeps the write inside the four slots whatever index the record holds.
    const oxa_uint32 index = info->historyIndex % 4;
    // The total handed over is the picture's area in blocks: 1920 x 1080 / 64 = 32400. Where the
    // sides are not multiples of 8 it exceeds the number of blocks counted, as 1918 x 1080 gives
    // 32366 against 239 x 135 = 32265.
    info->history[index] = mnr_frame_factor(info->textureBlocks, info->edgedBlocks, info->mosquitoBlocks,
                                            width * height / 64, thresholds->mosquitoToTextureThreshold,
                                            thresholds->mosquitoToTextureDev, thresholds->edgedBlocksCountThreshold,
                                            thresholds->edgedBlocksCountDev);
    info->historyIndex = (index + 1) % 4;
    // Must follow the write to the history, so that this frame already takes part. Using four
    // frames keeps one unusual frame from swinging the strength fully.
    info->adaptiveStrength = mnr_history_mean(info->history[0], info->history[1], info->history[2], info->history[3]);
    OXA_CHECKED(L"pTextureOut->Unlock()", record.Unlock());
    OXA_CHECKED(L"pOutMax->Unlock()", blocks.Unlock());
    OXA_CHECKED(L"pMapEdges->Unlock()", edges.Unlock());
    return OxaResult::Ok;
}

// For each cell, sums the flat and edge parts of the flags around it in eight sectors, then keeps
// the highest level that one of the eight directions reaches. The unnamed argument is the shift,
// which this twin does not use.
OxaResult MNSectorClassifyCPU::SectorClassify(OxaBuffer* flagMap, OxaBuffer* mosqMap, oxa_int32 w2, oxa_int32 h2,
                                              oxa_int32, oxa_int32 flagStride, oxa_int32 mosqStride,
                                              oxa_int32 edgeness, oxa_int32 flat1, oxa_int32 flat2,
                                              oxa_int32 flat3) {
    const OxaResult checked = MnrCheckSectorClassify(kSite, flagMap, mosqMap, w2, h2, flagStride, mosqStride);
    if (checked != OxaResult::Ok) return checked;
    OxaLockedMemory<OxaBuffer> flags, mosquitos;
    OXA_CHECKED(L"pFlag->Lock( OxaLock::Read, reinterpret_cast<void**>(&pFlagMap) )",
                flags.Lock(flagMap, OxaLock::Read));
    OXA_CHECKED(L"pMosq->Lock( OxaLock::Write, reinterpret_cast<void**>(&pMosquitoMap) )",
                mosquitos.Lock(mosqMap, OxaLock::Write));
    const oxa_uint8* pFlags = flags.As<const oxa_uint8>();
    oxa_uint8* pMosquitos = mosquitos.As<oxa_uint8>();
    const oxa_int32 cells = MnrSectorRowBytes(w2);
    // Repeats the border flags for neighbours outside the map, so cells near the edge are judged
    // on as many samples as the others.
    auto flagAt = [&](oxa_int32 x, oxa_int32 y) {
        return static_cast<oxa_int32>(
            pFlags[static_cast<qor_size>(std::clamp(y, 0, h2 - 1)) * flagStride + std::clamp(x, 0, cells - 1)]);
    };
    for (oxa_int32 y = 0; y < h2; ++y)
        for (oxa_int32 x = 0; x < cells; ++x) {
            oxa_int32 flat[8] = {}, edge[8] = {};
            for (oxa_int32 dy = -7; dy <= 7; ++dy)
                for (oxa_int32 dx = -7; dx <= 7; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    const oxa_int32 f = flagAt(x + dx, y + dy);
                    // The table has one entry for each place of the 15 x 15 window, row by row: dx
                    // = dy = -7 reads entry 0 and dx = dy = 7 reads entry 224. The values must lie
                    // within 0 to 7, as they index the two sums.
                    const oxa_int32 s = MnrSectorMap[(dy + 7) * 15 + dx + 7];
                    // The low four bits are summed over the whole window, the high four bits below
                    // only over the inner 9 x 9, so edges must lie nearer than flat areas to
                    // count.
                    flat[s] += f & 15;
                    if (std::abs(dx) <= 4 && std::abs(dy) <= 4) edge[s] += f / 16;
                }
            // The cell's own edge part is added in each direction, since the centre belongs to no
            // sector.
            const oxa_int32 centre = flagAt(x, y) / 16;
            oxa_int32 level = 0;
            for (oxa_int32 i = 0; i < 8; ++i) {
                // Three adjoining sectors, wrapping round: i = 0 takes 7, 0 and 1. Adding 7
                // instead of subtracting 1 keeps the remainder from turning negative.
                const oxa_int32 f = flat[(i + 7) % 8] + flat[i] + flat[(i + 1) % 8];
                // The flat sum around sector i is paired with the edge sum four sectors on, so i =
                // 6 is tested against sector 2.
                level = std::max(level,
                                 mnr_direction_level(f, edge[(i + 4) % 8] + centre, edgeness, flat1, flat2, flat3));
            }
            pMosquitos[static_cast<qor_size>(y) * mosqStride + x] = static_cast<oxa_uint8>(level);
        }
    OXA_CHECKED(L"pMosq->Unlock()", mosquitos.Unlock());
    OXA_CHECKED(L"pFlagMap->Unlock()", flags.Unlock());
    return OxaResult::Ok;
}

// Combines each pixel's own detail, the largest detail near it, its block's maximum, its cell's
// mosquito level and the frame's strength into one gain byte.
OxaResult MNMaximumCPU::Maximum(OxaBuffer* edgeMap, OxaBuffer* mosqMap, OxaBuffer* gainMap, oxa_int32 width,
                                oxa_int32 height, oxa_int32 edgeStride, oxa_int32 mosqStride, oxa_int32 gainStride,
                                oxa_int32 highDetailThres, OxaBuffer* blockMap, oxa_int32 blockStride,
                                OxaBuffer* strengthInfo) {
    const OxaResult checked = MnrCheckMaximum(kSite, edgeMap, mosqMap, gainMap, width, height, edgeStride,
                                              mosqStride, gainStride, blockMap, blockStride, strengthInfo);
    if (checked != OxaResult::Ok) return checked;
    OxaLockedMemory<OxaBuffer> edges, mosquitos, blocks, record, gains;
    OXA_CHECKED(L"pMapEdges->Lock( OxaLock::Read, reinterpret_cast<void**>(&pEdges) )",
                edges.Lock(edgeMap, OxaLock::Read));
    OXA_CHECKED(L"pMapMosquitos->Lock( OxaLock::Read, reinterpret_cast<void**>(&pMosquitoFlags) )",
                mosquitos.Lock(mosqMap, OxaLock::Read));
    OXA_CHECKED(L"pMapBlockMax->Lock( OxaLock::Read, reinterpret_cast<void**>(&pBlockMax) )",
                blocks.Lock(blockMap, OxaLock::Read));
    OXA_CHECKED(L"pFilterStruct->Lock( OxaLock::ReadWrite, reinterpret_cast<void**>(&pAdaptiveStruct) )",
                record.Lock(strengthInfo, OxaLock::ReadWrite));
    OXA_CHECKED(L"pMapGain->Lock( OxaLock::Write, reinterpret_cast<void**>(&pGain) )",
                gains.Lock(gainMap, OxaLock::Write));
    const oxa_int32 columns = MnrEdgeRowBytes(width);
    const ByteRows edge{edges.As<const oxa_uint8>(), edgeStride, columns, height};
    // Half the size rounded down, so an odd last column falls back on the last cell: with width
    // 1919 pixel 1918 asks for cell 959 and is clamped to 958. It takes a picture of at least 2 x
    // 2 for the map to have a cell.
    const ByteRows mosquito{mosquitos.As<const oxa_uint8>(), mosqStride, width / 2, height / 2};
    const oxa_float* pBlocks = blocks.As<const oxa_float>();
    MnrStrengthInfo* info = record.As<MnrStrengthInfo>();
    oxa_uint8* pGain = gains.As<oxa_uint8>();
    const oxa_float heightFactor = mnr_height_factor(height);
    // Column maxima of the current row over 15 and 9 rows. Searching columns first and rows second
    // gives the 15 x 15 and 9 x 9 maxima with 15 + 15 reads at most, not 225.
    std::vector<oxa_uint8> rows15(static_cast<qor_size>(columns)), rows9(static_cast<qor_size>(columns));
    for (oxa_int32 y = 0; y < height; ++y) {
        for (oxa_int32 x = 0; x < columns; ++x) {
            oxa_int32 m15 = 0, m9 = 0;
            for (oxa_int32 d = -7; d <= 7; ++d) {
                m15 = std::max(m15, edge.At(x, y + d));
                if (std::abs(d) <= 4) m9 = std::max(m9, edge.At(x, y + d));
            }
            rows15[x] = static_cast<oxa_uint8>(m15);
            rows9[x] = static_cast<oxa_uint8>(m9);
        }
        for (oxa_int32 x = 0; x < columns; ++x) {
            // The outermost ring of each 8 x 8 block, so columns 7 and 8, on both sides of a block
            // boundary, are both marked.
            const bool border = x % 8 == 0 || x % 8 == 7 || y % 8 == 0 || y % 8 == 7;
            // Pixel (17, 9) belongs to block (2, 1). The stride counts floats, as in the block
            // classification.
            const oxa_float c = pBlocks[static_cast<qor_size>(y / 8) * blockStride + x / 8];
            pGain[static_cast<qor_size>(y) * gainStride + x] = static_cast<oxa_uint8>(
                mnr_gain_entry(edge.At(x, y), LargestAround(rows15, x, 7), LargestAround(rows9, x, 4), c,
                               mosquito.At(x / 2, y / 2), border, heightFactor, info->adaptiveStrength,
                               highDetailThres));
        }
    }
    // Done after the loop, and the strength used in it is left alone. From here on the counters
    // read zero until the next block classification.
    info->textureBlocks = 0;
    info->edgedBlocks = 0;
    info->mosquitoBlocks = 0;
    info->reserved = 0;
    OXA_CHECKED(L"pMapGain->Unlock()", gains.Unlock());
    OXA_CHECKED(L"pFilterStruct->Unlock()", record.Unlock());
    OXA_CHECKED(L"pMapBlockMax->Unlock()", blocks.Unlock());
    OXA_CHECKED(L"pMapMosquitos->Unlock()", mosquitos.Unlock());
    OXA_CHECKED(L"pMapEdges->Unlock()", edges.Unlock());
    return OxaResult::Ok;
}

// Ends in the weighing of both rings, with drawGain passed through.
OxaResult MNRemoveCPU::BilateralRemove(OxaImage* input, OxaBuffer* gainMap, oxa_int32 mapOffset, OxaBuffer* lut,
                                       OxaImage* output, oxa_int32 outputOffset, oxa_int32 width, oxa_int32 height,
                                       oxa_int32 gainStride, oxa_int32 outputPitch, oxa_float gain,
                                       oxa_int32 lutOffset, bool drawGain, oxa_int32 offsetX, oxa_int32 offsetY) {
    return RunRemovePass(input, gainMap, mapOffset, lut, output, outputOffset, width, height, gainStride, outputPitch,
                         gain, lutOffset, drawGain, offsetX, offsetY, false);
}

// drawGain is unnamed and false is passed instead, because the separable pass has no drawing step.
OxaResult MNRemoveCPU::SeparateRemove(OxaImage* input, OxaBuffer* gainMap, oxa_int32 mapOffset, OxaBuffer* lut,
                                      OxaImage* output, oxa_int32 outputOffset, oxa_int32 width, oxa_int32 height,
                                      oxa_int32 gainStride, oxa_int32 outputPitch, oxa_float gain,
                                      oxa_int32 lutOffset, bool, oxa_int32 offsetX, oxa_int32 offsetY) {
    return RunRemovePass(input, gainMap, mapOffset, lut, output, outputOffset, width, height, gainStride, outputPitch,
                         gain, lutOffset, false, offsetX, offsetY, true);
}

}  // namespace oxa
