// The directional deinterlacer's spatial analysis over directional_math.cl.h:
// DIR_SSPAN x DIR_SROWS pixels per work item. Its own program, so that the other kernels'
// programs do not build its unrolled angle search.

#define DIR_AMAX (HD ? 7 : 11)
// The column sums an item keeps per angle and direction: zw + xy and yz (HD
// 1), or zw, xy and yz.
#define DIR_KINDS (HD ? 2 : 3)
// The lanes of the item's loops: 16 (AVX-512 where the device has it) for HD
// 1, 8 for HD 0, whose column terms read more columns than a 16-lane column
// loop's tile holds.
#define DIR_LANES_S (HD ? 16 : 8)
// The lanes of the loops over 16-bit values (the column sums, the high
// search's SAD pair sums, the low search's terms): 32 for HD 1, so that they
// fill whole 512-bit registers (32-bit values take two).
#define DIR_LANES_HI (HD ? 32 : 8)
// Columns x - DIR_SUM_X .. of the item's DIR_SSPAN pixels, DIR_SUM_COLS of them:
// x - 2 .. x + DIR_SSPAN + 1 are read, the others make the column loop a whole
// number of steps (no scalar remainder) and stay inside the tile (for HD 1
// three steps of 32, so its tile is 16 bytes wider).
#define DIR_SUM_X (HD ? 8 : 4)
#define DIR_SUM_COLS (HD ? 96 : 72)
#define DIR_SUM_AT(a, neg, kind) ((((a) * 2 + (neg)) * DIR_KINDS + (kind)) * DIR_SUM_COLS)

// The item's sums of one row: DIR_SUM_ROW of them.
#define DIR_SUM_ROW DIR_SUM_AT(DIR_AMAX + 1, 0, 0)

// |a - b| and the larger of a and b in 16 bits, so that the vectoriser keeps
// 16-bit lanes (every term they make fits).
DIR_FN ushort dir_ad16(ushort a, ushort b) {
    const short v = (short)(a - b);
    return (ushort)(v < 0 ? (short)-v : v);
}
DIR_FN ushort dir_max16(ushort a, ushort b) { return a > b ? a : b; }

// The SAD terms of column y for every angle and direction of GetAnglesHi, for
// each of the item's DIR_SROWS rows: at, the tile's byte of its first row and
// column y; sums, column y of the item's first row's sums. Row r's terms are
// absolute differences between tile rows r + 1 and r + 2 and their
// neighbours, so each pair of neighbouring rows is taken once and serves two
// rows: w, y, nz and nx of tile row k against rows k - 1 and k + 1.
DIR_FN void dir_column_sums(__local const uchar* at, __local ushort* sums) {
    const int R = DIR_STILE_STRIDE;
    DIR_UNROLL
    for (int a = 0; a <= DIR_AMAX; ++a) {
        ushort w1 = dir_ad16(at[R], at[2 * R - a]), y1 = dir_ad16(at[R], at[a]);
        ushort nz1 = dir_ad16(at[R], at[-a]), nx1 = dir_ad16(at[R], at[2 * R + a]);
        DIR_UNROLL
        for (int r = 0; r < DIR_SROWS; ++r) {
            __local const uchar* b = at + (r + 2) * R;
            const ushort B = b[0];
            const ushort w2 = dir_ad16(B, b[R - a]), y2 = dir_ad16(B, b[a - R]);
            const ushort nz2 = dir_ad16(B, b[-R - a]), nx2 = dir_ad16(B, b[R + a]);
            __local ushort* row = sums + r * DIR_SUM_ROW;
            if (HD) {
                row[DIR_SUM_AT(a, 0, 0)] = w1 + w2 + y2 + y1;
                row[DIR_SUM_AT(a, 1, 0)] = nz2 + nz1 + nx1 + nx2;
                row[DIR_SUM_AT(a, 0, 1)] = y2 + w1;
                row[DIR_SUM_AT(a, 1, 1)] = nx1 + nz2;
            } else {
                row[DIR_SUM_AT(a, 0, 0)] = w1 + w2;
                row[DIR_SUM_AT(a, 1, 0)] = nz2 + nz1;
                row[DIR_SUM_AT(a, 0, 1)] = y2 + y1;
                row[DIR_SUM_AT(a, 1, 1)] = nx1 + nx2;
                row[DIR_SUM_AT(a, 0, 2)] = y2 + w1;
                row[DIR_SUM_AT(a, 1, 2)] = nx1 + nz2;
            }
            w1 = w2;
            y1 = y2;
            nz1 = nz2;
            nx1 = nx2;
        }
    }
}

// dhT and dhB: the largest h of rows T2, T, B and of rows T, B, B2 at
// columns x0 - 12 .. x0 + DIR_SSPAN + 11, and for HD 1 eight more, so that
// their loop is whole steps of DIR_LANES_S: DIR_DH_SPAN columns.
#define DIR_DH_SPAN (DIR_SSPAN + (HD ? 32 : 24))

// dhT and dhB of column c (tile row T2 at at).
DIR_FN void dir_column_dh(__local const uchar* at, __local uchar* dhT, __local uchar* dhB) {
    const int R = DIR_STILE_STRIDE;
    const int h0 = dir_abs(at[0] - at[1]), h1 = dir_abs(at[R] - at[R + 1]);
    const int h2 = dir_abs(at[2 * R] - at[2 * R + 1]), h3 = dir_abs(at[3 * R] - at[3 * R + 1]);
    *dhT = (uchar)qor_imax(h0, qor_imax(h1, h2));
    *dhB = (uchar)qor_imax(h1, qor_imax(h2, h3));
}

// The low search's angles: s = -1 then 1, d = 0 .. 12 in steps of
// DIR_LOW_STEP each, angle j = (s + 1) / 2 * DIR_LOW_D + d / DIR_LOW_STEP.
#define DIR_LOW_STEP (HD ? 2 : 1)
#define DIR_LOW_D (12 / DIR_LOW_STEP + 1)
#define DIR_LOW_N (2 * DIR_LOW_D)
// The ratings' loop takes two steps of 16 pixels at a time for HD 1: each
// set's best is a chain of compares and selects through its angles, and two
// steps' chains overlap (four steps a row leave the processor little to run
// beside one).
#define DIR_LOW_PAIRS (HD ? 2 : 1)

// What the low search's rating takes of each angle, for the pixel of a row
// at lx (at: its tile byte in row T2; dhT and dhB: its column's h maxima),
// angle j at j * DIR_SSPAN: diff, dhmax and spread2 (dir_low_rating); and for
// each distance d its num at d / DIR_LOW_STEP * DIR_SSPAN. All below 2^11.
DIR_FN void dir_low_terms(__local const uchar* at, __local const uchar* dhT, __local const uchar* dhB,
                          __local ushort* diffs, __local uchar* dhmax, __local ushort* spreads, __local uchar* nums) {
    const int R = DIR_STILE_STRIDE;
    __local const uchar* T = at + R;
    __local const uchar* B = at + 2 * R;
    const ushort tx = T[0], bx = B[0];
    // Distance by distance, both sides at once: each side's h maxima run on
    // (n: s = -1, p: s = 1), and the bytes at x +- d die with d.
    ushort tdhN = 0, bdhN = 0, tdhP = 0, bdhP = 0;
    DIR_UNROLL
    for (int k = 0; k < DIR_LOW_D; ++k) {
        const int d = k * DIR_LOW_STEP;
        nums[k * DIR_SSPAN] = (uchar)dir_max16(dir_ad16(T[d], B[d]), dir_ad16(T[-d], B[-d]));
        const ushort tb = dir_ad16(T[-d], tx) + dir_ad16(B[-d], bx) + dir_ad16(T[d], tx) + dir_ad16(B[d], bx);
        DIR_UNROLL
        for (int q = 0; q < DIR_LOW_STEP; ++q) {
            const int e = d - q;
            if (e < 0) continue;
            tdhN = dir_max16(tdhN, dhT[-e]);
            bdhN = dir_max16(bdhN, dhB[e]);
            tdhP = dir_max16(tdhP, dhT[e]);
            bdhP = dir_max16(bdhP, dhB[-e]);
        }
        const int n = k * DIR_SSPAN, p = (DIR_LOW_D + k) * DIR_SSPAN;
        diffs[n] = dir_ad16(at[-d], T[d]) + dir_ad16(T[-d], B[d]) + dir_ad16(B[-d], B[R + d]);
        diffs[p] = dir_ad16(at[d], T[-d]) + dir_ad16(T[d], B[-d]) + dir_ad16(B[d], B[R - d]);
        dhmax[n] = (uchar)dir_max16(tdhN, bdhN);
        dhmax[p] = (uchar)dir_max16(tdhP, bdhP);
        spreads[n] = (ushort)(tb + 2 * (tdhN + bdhN));
        spreads[p] = (ushort)(tb + 2 * (tdhP + bdhP));
    }
}

// GetAnglesLow of the pixel whose terms (dir_low_terms) start at diffs,
// dhmax, spreads and nums: low and low2 (flagless angles, 0 when unused).
DIR_FN void dir_low_search(__local const ushort* diffs, __local const uchar* dhmax, __local const ushort* spreads,
                           __local const uchar* nums, int* low, int* low2) {
    const int num0 = nums[0];
    DirLowBest lowSet = {25500.0f, 0, 0.0f, num0};
    DirLowBest highSet = {25500.0f, 0, 0.0f, num0};
    DIR_UNROLL
    for (int s = -1; s <= 1; s += 2) {
        DIR_UNROLL
        for (int k = 0; k < DIR_LOW_D; ++k) {
            const int d = k * DIR_LOW_STEP;
            const int j = (s + 1) / 2 * DIR_LOW_D + k;
            const float m = (float)dhmax[j * DIR_SSPAN];
            const float rating = dir_low_rating(diffs[j * DIR_SSPAN], m, spreads[j * DIR_SSPAN]);
            const int num = nums[k * DIR_SSPAN];
            if (HD ? d <= 2 : d < 4)
                dir_low_enter(&lowSet, rating, s * d, m, num);
            else
                dir_low_enter(&highSet, rating, s * d, m, num);
        }
    }
    dir_low_result(&lowSet, &highSet, low, low2);
}

// The SAD pair sum of a pixel from its column terms at columns x - 2 .. x + 2.
// It is below 8 x 1020, so 16 bits hold it (and the vectoriser adds 16-bit lanes).
DIR_FN uint dir_pair_sum(__local const ushort* s) { return (uint)(ushort)(s[0] + 2 * (s[1] + s[2] + s[3]) + s[4]); }

// GetAnglesHi of the pixel whose columns x - 2 .. x + 2 start at sums (its
// row's sums) and whose window is w: its best and second packed candidates.
DIR_FN void dir_angles_hi_sums(__local const ushort* sums, const DirWindow* w, int x, uint* best, uint* second) {
    uint resP = 0x7FFFF300u, resN = 0x7FFFF300u;
    uint smoothL = 0u, smoothR = 0u, smoothULR = 0u, smoothDLR = 0u;
    DirSmooth m;
    DIR_UNROLL
    for (int a = 0; a <= DIR_AMAX; ++a) {
        DIR_UNROLL
        for (int neg = 0; neg <= 1; ++neg) {
            const uint angle = neg ? (uint)(-a) & 255u : (uint)a;
            const uint smoothLR = neg ? smoothDLR : smoothULR;
            const uint r = neg ? resN : resP;
            uint next;
            if (HD) {
                next = dir_hi_enter(r, 0u, 0u, dir_pair_sum(sums + DIR_SUM_AT(a, neg, 0)),
                                    dir_pair_sum(sums + DIR_SUM_AT(a, neg, 1)), a, 1, smoothLR, smoothL, smoothR,
                                    angle);
            } else {
                const uint sadzw = dir_pair_sum(sums + DIR_SUM_AT(a, neg, 0));
                const uint sadxy = dir_pair_sum(sums + DIR_SUM_AT(a, neg, 1));
                next = dir_hi_enter(r, sadzw, sadxy, sadxy + sadzw, dir_pair_sum(sums + DIR_SUM_AT(a, neg, 2)), a, 0,
                                    smoothLR, smoothL, smoothR, angle);
            }
            if (neg)
                resN = next;
            else
                resP = next;
        }
        if (!(a & 1) || a + 1 > DIR_AMAX) continue;
        dir_smooth_update(w, x, a + 1, &m);
        dir_smooth_terms(&m, &smoothL, &smoothR, &smoothULR, &smoothDLR);
    }
    *best = qor_umin(resP, resN);
    *second = resP < resN ? resN : resP;
}

// The window of the item's pixel lx (column x) in tile row r.
DIR_FN DirWindow dir_span_window(__local const uchar* tile, int r, int lx, int x) {
    DirWindow w;
    w.at = tile + r * DIR_STILE_STRIDE + lx + 16;
    w.x = x;
    return w;
}

// Pixels x0 .. x0 + DIR_SSPAN - 1 of field rows i0 .. i0 + DIR_SROWS - 1, one
// work item each: the field's bytes to output rows 2i + t, the chosen and
// alternative angle codes to code rows 2i and 2i + 1. The item first copies
// the rows and columns its searches read into local memory (rows clamped,
// columns outside the field 0), keeps each row's SAD terms of columns x - 2 ..
// x + 2 for every angle, which neighbouring pixels share, then searches the
// pixels of a row in two loops, which the compiler vectorises (the high
// search into local candidates, then the low search and the choice), into
// local codes that it stores afterwards (past the store width nothing).
__kernel __attribute__((reqd_work_group_size(1, 1, 1)))
void SpatialProcessing(__global const uchar* outImg, __global const uchar* storeImg, __global const uchar* currImg,
                       int words, int top0bot1) {
    __local uchar tile[(DIR_SROWS + 3) * DIR_STILE_STRIDE];
    __local ushort sums[DIR_SROWS * DIR_SUM_ROW];
    __local uchar dhT[DIR_DH_SPAN], dhB[DIR_DH_SPAN];
    __local ushort lowDiffs[DIR_LOW_N * DIR_SSPAN], lowSpreads[DIR_LOW_N * DIR_SSPAN];
    __local uchar lowDhmax[DIR_LOW_N * DIR_SSPAN], lowNums[DIR_LOW_D * DIR_SSPAN];
    __local ushort codes[DIR_SSPAN];
    __local uint bests[DIR_SSPAN], seconds[DIR_SSPAN];
    const DirPlane curr = dir_plane(currImg);
    const int t = top0bot1;
    const int x0 = (int)get_global_id(0) * DIR_SSPAN;
    const int firstRow = (int)get_global_id(1) * DIR_SROWS;
    dir_tile_rows(tile, curr, x0, firstRow - t - 1, 1, DIR_SROWS + 3, DIR_STILE_STRIDE);
    const int rows = min(DIR_SROWS, curr.height - firstRow);
    const int outHeight = qor_plane_height(outImg);
    const int fieldEnd = min(DIR_SSPAN, curr.width - x0), storeEnd = min(DIR_SSPAN, 4 * words - x0);
    // The column sums of every row, then per row the h maxima of columns x - 12 .. x + DIR_SSPAN + 11.
#pragma clang loop vectorize_width(DIR_LANES_HI) interleave_count(1)
    for (int c = 0; c < DIR_SUM_COLS; ++c) dir_column_sums(tile + c + 16 - DIR_SUM_X, sums + c);
    for (int r = 0; r < rows; ++r) {
#pragma clang loop vectorize_width(DIR_LANES_S) interleave_count(1)
        for (int c = 0; c < DIR_DH_SPAN; ++c) dir_column_dh(tile + r * DIR_STILE_STRIDE + c + 4, dhT + c, dhB + c);
        const int i = firstRow + r;
        const int edge = (i == 0 && t == 1) || (i == curr.height - 1 && t == 0);
#pragma clang loop vectorize_width(DIR_LANES_HI) interleave_count(1)
        for (int lx = 0; lx < DIR_SSPAN; ++lx) {
            const int x = x0 + lx;
            const DirWindow window = dir_span_window(tile, r, lx, x);
            uint best, second;
            dir_angles_hi_sums(sums + r * DIR_SUM_ROW + lx + DIR_SUM_X - 2, &window, x, &best, &second);
            bests[lx] = best;
            seconds[lx] = second;
        }
#pragma clang loop vectorize_width(DIR_LANES_HI) interleave_count(1)
        for (int lx = 0; lx < DIR_SSPAN; ++lx)
            dir_low_terms(tile + r * DIR_STILE_STRIDE + lx + 16, dhT + lx + 12, dhB + lx + 12, lowDiffs + lx,
                          lowDhmax + lx, lowSpreads + lx, lowNums + lx);
#pragma clang loop vectorize_width(DIR_LANES_S) interleave_count(DIR_LOW_PAIRS)
        for (int lx = 0; lx < DIR_SSPAN; ++lx) {
            uint c, a;
            int low = 0, low2 = 0;
            dir_low_search(lowDiffs + lx, lowDhmax + lx, lowSpreads + lx, lowNums + lx, &low, &low2);
            dir_spatial_choose(bests[lx], seconds[lx], low, low2, &c, &a);
            codes[lx] = (ushort)(edge ? 0x303u : c | a << 8);
        }
        if (2 * i + t < outHeight) {
            __global uchar* row = qor_row(outImg, 2 * i + t) + x0;
            for (int lx = 0; lx < fieldEnd; ++lx) row[lx] = tile[(r + t + 1) * DIR_STILE_STRIDE + lx + 16];
        }
        __global uchar* row0 = qor_row(storeImg, 2 * i) + x0;
        __global uchar* row1 = qor_row(storeImg, 2 * i + 1) + x0;
        for (int lx = 0; lx < storeEnd; ++lx) {
            row0[lx] = (uchar)codes[lx];
            row1[lx] = (uchar)(codes[lx] >> 8);
        }
    }
}
