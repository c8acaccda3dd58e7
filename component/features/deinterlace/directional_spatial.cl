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
// The high search's lanes: 32 for HD 1, so that its 16-bit SAD pair sums fill
// whole 512-bit registers (its 32-bit values take two).
#define DIR_LANES_HI (HD ? 32 : 8)
// Columns x - DIR_SUM_X .. of the item's DIR_SSPAN pixels, DIR_SUM_COLS of them:
// x - 2 .. x + DIR_SSPAN + 1 are read, the others make the column loop a whole
// number of steps (no scalar remainder) and stay inside the tile.
#define DIR_SUM_X (HD ? 8 : 4)
#define DIR_SUM_COLS (HD ? 80 : 72)
#define DIR_SUM_AT(a, neg, kind) ((((a) * 2 + (neg)) * DIR_KINDS + (kind)) * DIR_SUM_COLS)

// The item's sums of one row: DIR_SUM_ROW of them.
#define DIR_SUM_ROW DIR_SUM_AT(DIR_AMAX + 1, 0, 0)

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
        int w1 = dir_abs(at[R] - at[2 * R - a]), y1 = dir_abs(at[R] - at[a]);
        int nz1 = dir_abs(at[R] - at[-a]), nx1 = dir_abs(at[R] - at[2 * R + a]);
        DIR_UNROLL
        for (int r = 0; r < DIR_SROWS; ++r) {
            __local const uchar* b = at + (r + 2) * R;
            const int B = b[0];
            const int w2 = dir_abs(B - b[R - a]), y2 = dir_abs(B - b[a - R]);
            const int nz2 = dir_abs(B - b[-R - a]), nx2 = dir_abs(B - b[R + a]);
            __local ushort* row = sums + r * DIR_SUM_ROW;
            if (HD) {
                row[DIR_SUM_AT(a, 0, 0)] = (ushort)(w1 + w2 + y2 + y1);
                row[DIR_SUM_AT(a, 1, 0)] = (ushort)(nz2 + nz1 + nx1 + nx2);
                row[DIR_SUM_AT(a, 0, 1)] = (ushort)(y2 + w1);
                row[DIR_SUM_AT(a, 1, 1)] = (ushort)(nx1 + nz2);
            } else {
                row[DIR_SUM_AT(a, 0, 0)] = (ushort)(w1 + w2);
                row[DIR_SUM_AT(a, 1, 0)] = (ushort)(nz2 + nz1);
                row[DIR_SUM_AT(a, 0, 1)] = (ushort)(y2 + y1);
                row[DIR_SUM_AT(a, 1, 1)] = (ushort)(nx1 + nx2);
                row[DIR_SUM_AT(a, 0, 2)] = (ushort)(y2 + w1);
                row[DIR_SUM_AT(a, 1, 2)] = (ushort)(nx1 + nz2);
            }
            w1 = w2;
            y1 = y2;
            nz1 = nz2;
            nx1 = nx2;
        }
    }
}

// dir_dh_top and dir_dh_bottom of column c (tile row T2 at at) to dhT and dhB.
DIR_FN void dir_column_dh(__local const uchar* at, __local float* dhT, __local float* dhB) {
    const int R = DIR_STILE_STRIDE;
    const int h0 = dir_abs(at[0] - at[1]), h1 = dir_abs(at[R] - at[R + 1]);
    const int h2 = dir_abs(at[2 * R] - at[2 * R + 1]), h3 = dir_abs(at[3 * R] - at[3 * R + 1]);
    *dhT = (float)qor_imax(h0, qor_imax(h1, h2));
    *dhB = (float)qor_imax(h1, qor_imax(h2, h3));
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

// The window of the item's pixel lx (column x) in tile row r, with the row's h maxima.
DIR_FN DirWindow dir_span_window(__local const uchar* tile, __local const float* dhT, __local const float* dhB, int r,
                                 int lx, int x) {
    DirWindow w;
    w.at = tile + r * DIR_STILE_STRIDE + lx + 16;
    w.dhT = dhT + lx + 12;
    w.dhB = dhB + lx + 12;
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
    __local float dhT[DIR_DH_SPAN], dhB[DIR_DH_SPAN];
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
#pragma clang loop vectorize_width(DIR_LANES_S) interleave_count(1)
    for (int c = 0; c < DIR_SUM_COLS; ++c) dir_column_sums(tile + c + 16 - DIR_SUM_X, sums + c);
    for (int r = 0; r < rows; ++r) {
        // In 8 lanes: its DIR_DH_SPAN columns are whole steps (the compiler left it scalar).
#pragma clang loop vectorize_width(8) interleave_count(1)
        for (int c = 0; c < DIR_DH_SPAN; ++c) dir_column_dh(tile + r * DIR_STILE_STRIDE + c + 4, dhT + c, dhB + c);
        const int i = firstRow + r;
        const int edge = (i == 0 && t == 1) || (i == curr.height - 1 && t == 0);
#pragma clang loop vectorize_width(DIR_LANES_HI) interleave_count(1)
        for (int lx = 0; lx < DIR_SSPAN; ++lx) {
            const int x = x0 + lx;
            const DirWindow window = dir_span_window(tile, dhT, dhB, r, lx, x);
            uint best, second;
            dir_angles_hi_sums(sums + r * DIR_SUM_ROW + lx + DIR_SUM_X - 2, &window, x, &best, &second);
            bests[lx] = best;
            seconds[lx] = second;
        }
#pragma clang loop vectorize_width(DIR_LANES_S) interleave_count(1)
        for (int lx = 0; lx < DIR_SSPAN; ++lx) {
            const int x = x0 + lx;
            const DirWindow window = dir_span_window(tile, dhT, dhB, r, lx, x);
            uint c, a;
            int low = 0, low2 = 0;
            dir_angles_low(&window, x, HD, &low, &low2);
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
