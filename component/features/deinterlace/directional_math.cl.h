// The directional deinterlacer's per-pixel arithmetic, shared by its kernels
// (compiled in front of them) and its CPU units: OpenCL C and C++ alike, in
// the same order of operations, so both give the same bits.
//
// A luma plane is read as bytes: rows outside it repeat its edge rows,
// columns outside it read 0. A read names its column as x plus a
// displacement d (|d| <= 16). The CPU's angle search works on DIR_LANES
// pixels x0 .. x0 + DIR_LANES - 1 at a time; the kernel's, fully unrolled,
// does one pixel an iteration of a work item's loop over a tile in local
// memory, with the column terms that neighbouring pixels share computed once
// per item (directional_spatial.cl).
#ifndef PIXMILL_DIRECTIONAL_MATH_CL_H
#define PIXMILL_DIRECTIONAL_MATH_CL_H

// The pixels of a row of a spatial work item.
#define DIR_SSPAN 64

#ifdef __OPENCL_VERSION__

#pragma OPENCL FP_CONTRACT OFF
#define DIR_FN static inline __attribute__((always_inline))

typedef struct {
    __global const uchar* rows;
    int pitch;
    int width;
    int height;
} DirPlane;

DIR_FN int dir_row(DirPlane p, int y) { return clamp(y, 0, max(p.height - 1, 0)); }
DIR_FN int dir_at(DirPlane p, int x, int d, int y) {
    const int c = x + d;
    return (c < 0 || c >= p.width || p.height <= 0) ? 0 : p.rows[(size_t)dir_row(p, y) * p.pitch + c];
}
// Written out rather than the library's functions, which are calls when the
// compiler vectorises a kernel's own loops (min and max are the prelude's).
DIR_FN float dir_sqrt(float v) { return __builtin_sqrtf(v); }
DIR_FN int dir_abs(int v) { return v < 0 ? -v : v; }

// A plane read through its header (qor_row addresses its rows).
DIR_FN DirPlane dir_plane(__global const uchar* img) {
    DirPlane p;
    p.rows = qor_row(img, 0);
    p.pitch = qor_pitch(img);
    p.width = qor_plane_row_bytes(img);
    p.height = qor_plane_height(img);
    return p;
}

#define DIR_UNROLL _Pragma("unroll")

// HD 1 (luma rows of 1280 bytes or more) searches fewer angles and skips some tests.
#ifndef HD
#define HD 0
#endif

// The rows T2, T, B and B2 (0 .. 3) around a missing row from a tile in local
// memory of DIR_TILE_STRIDE bytes a row: at is the tile's byte of row T2 and
// column x, whose columns x - 16 .. x + 15 hold what the search reads.
#define DIR_TILE_STRIDE 96

// Rows y0, y0 + step, .. (n of them) of p, columns x0 - 16 .. x0 + width -
// 17, to tile, width bytes a row: rows clamped, columns outside p 0.
DIR_FN void dir_tile_rows(__local uchar* tile, DirPlane p, int x0, int y0, int step, int n, int width) {
    const int inside = p.height > 0 && x0 >= 16 && x0 + width - 16 <= p.width;
    for (int r = 0; r < n; ++r) {
        const int y = y0 + r * step;
        __local uchar* row = tile + r * width;
        if (inside) {
            __global const uchar* src = p.rows + (size_t)dir_row(p, y) * p.pitch + x0 - 16;
            // Fetched ahead: the row four widths on, which a later span copies.
            __builtin_prefetch(src + 4 * width);
            for (int c = 0; c < width; ++c) row[c] = src[c];
        } else {
            // Columns lo .. hi - 1 lie inside p; the others read 0.
            const int lo = clamp(16 - x0, 0, width);
            const int hi = p.height > 0 ? clamp(p.width - x0 + 16, lo, width) : lo;
            __global const uchar* src = p.rows + (size_t)dir_row(p, y) * p.pitch + x0 - 16;
            for (int c = 0; c < width; ++c) row[c] = c >= lo && c < hi ? src[c] : 0;
        }
    }
}

// The same with DIR_TILE_STRIDE bytes a row (columns x0 - 16 .. x0 + 79).
DIR_FN void dir_tile(__local uchar* tile, DirPlane p, int x0, int y0, int step, int n) {
    dir_tile_rows(tile, p, x0, y0, step, n, DIR_TILE_STRIDE);
}

// The spatial pass's tile: DIR_STILE_STRIDE bytes a row, columns x0 - 16 ..
// x0 + DIR_STILE_STRIDE - 17 of a work item's DIR_SSPAN pixels x0 ...
#define DIR_STILE_STRIDE (DIR_SSPAN + (HD ? 48 : 32))

// The rows T2, T, B and B2 of the spatial tile around pixel x.
typedef struct {
    __local const uchar* at;
    int x;
} DirWindow;

DIR_FN int dir_w(const DirWindow* w, int x, int d, int row) { return w->at[row * DIR_STILE_STRIDE + x - w->x + d]; }

#else

#include <cmath>

#include "oxa/cpu/opencl_emu.h"

namespace oxa {

#define DIR_FN inline

typedef unsigned int uint;

struct DirPlane {
    OxaMatrix2DAccessor<const oxa_uint8, AddressStrait> view;
    int height;
};

DIR_FN int dir_row(const DirPlane& p, int y) { return y < 0 ? 0 : (y >= p.height ? (p.height > 0 ? p.height - 1 : 0) : y); }
DIR_FN int dir_at(const DirPlane& p, int x, int d, int y) {
    return p.height <= 0 ? 0 : static_cast<int>(ReadPixelDx(p.view, x, dir_row(p, y), d));
}
DIR_FN float dir_sqrt(float v) { return std::sqrt(v); }
DIR_FN int dir_abs(int v) { return v < 0 ? -v : v; }
// The kernel prelude's integer min and max, for the CPU units.
DIR_FN int qor_imin(int a, int b) { return b < a ? b : a; }
DIR_FN int qor_imax(int a, int b) { return a < b ? b : a; }
DIR_FN uint qor_umin(uint a, uint b) { return b < a ? b : a; }

#define DIR_LANES 4
#define DIR_UNROLL

#endif

#ifdef __OPENCL_VERSION__
#define DIR_PLANE DirPlane
#else
#define DIR_PLANE const DirPlane&
#endif

DIR_FN float dir_fmax(float a, float b) { return a > b ? a : b; }
DIR_FN int dir_sign(int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

#ifndef __OPENCL_VERSION__
// The rows T2, T, B and B2 (0 .. 3) around a missing row, columns x0 - 14 ..
// x0 + 16: what the angle search of pixels x0 .. x0 + 3 reads.
#define DIR_WINDOW 31
typedef struct {
    int v[4][DIR_WINDOW];
    int base;
} DirWindow;

// The window of rows t - 1 .. t + 2 for pixels x0 .. x0 + 3.
DIR_FN void dir_window(DIR_PLANE p, int t, int x0, DirWindow* w) {
    w->base = x0 - 14;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < DIR_WINDOW; ++c) w->v[r][c] = dir_at(p, x0, c - 14, t - 1 + r);
}

DIR_FN int dir_w(const DirWindow* w, int x, int d, int row) { return w->v[row][x + d - w->base]; }
#endif

// h(X, x + d) = |X(x + d) - X(x + d + 1)|.
DIR_FN int dir_h(const DirWindow* p, int x, int d, int y) { return dir_abs(dir_w(p, x, d, y) - dir_w(p, x, d + 1, y)); }

#ifndef __OPENCL_VERSION__
// The largest h of rows T2, T and B, and of rows T, B and B2, at x + d.
DIR_FN int dir_dh_top(const DirWindow* p, int x, int d) {
    return qor_imax(dir_h(p, x, d, 0), qor_imax(dir_h(p, x, d, 1), dir_h(p, x, d, 2)));
}
DIR_FN int dir_dh_bottom(const DirWindow* p, int x, int d) {
    return qor_imax(dir_h(p, x, d, 1), qor_imax(dir_h(p, x, d, 2), dir_h(p, x, d, 3)));
}

// For pixels x = x0 .. x0 + DIR_LANES - 1: SAD(U[W1], V[W1 + s]) + SAD(U[W2], V[W2 + s])
// with W1 = columns x - 1 .. x + 2 and W2 = x - 2 .. x + 1 (the three shared
// columns count twice), from one row of eight absolute differences.
DIR_FN void dir_sad_pairs(const DirWindow* p, int x0, int u, int v, int s, uint* sums) {
    int d[DIR_LANES + 4];
    DIR_UNROLL
    for (int c = 0; c < DIR_LANES + 4; ++c) d[c] = dir_abs(dir_w(p, x0, c - 2, u) - dir_w(p, x0, c - 2 + s, v));
    DIR_UNROLL
    for (int k = 0; k < DIR_LANES; ++k) sums[k] = (uint)(d[k] + 2 * (d[k + 1] + d[k + 2] + d[k + 3]) + d[k + 4]);
}
#endif

// The angle code of a packed candidate or flagged angle.
DIR_FN uint dir_code(uint v) { return (((v & 255u) << 2) | ((v & 0x300u) >> 8)) & 255u; }

// The signed angle of a packed value's angle byte.
DIR_FN int dir_angle(uint v) {
    const int b = (int)(v & 255u);
    return b >= 128 ? b - 256 : b;
}

// A packed candidate or flagged angle r with the candidates of angle a (angle
// byte angle) entered by unsigned minimum, from the SAD pair sums of one
// direction (sadxy + sadzw given as sadBoth; sadzw and sadxy alone only
// count when !hd1).
DIR_FN uint dir_hi_enter(uint r, uint sadzw, uint sadxy, uint sadBoth, uint sadyz, int a, int hd1, uint smoothLR,
                         uint smoothL, uint smoothR, uint angle) {
    if (!hd1) {
        const uint both = smoothLR * (uint)a <= 288u;
        r = qor_umin(r, 4096u * sadzw + 65536u * smoothL + 256u * (both ? 3u : 1u) + angle);
        r = qor_umin(r, 4096u * sadxy + 65536u * smoothR + 256u * (both ? 3u : 2u) + angle);
    }
    // Both candidates end in 768 + angle, so the lesser is the lesser of the rest plus that.
    const uint rest = qor_umin(1024u * sadBoth + 32768u * smoothLR, 2048u * sadyz + 98304u * smoothLR);
    return qor_umin(r, rest + 768u + angle);
}

#ifndef __OPENCL_VERSION__
// One direction of GetAnglesHi at angle a for pixels x0 .. x0 + DIR_LANES - 1: row u
// matched with row v shifted left by a (u2 beyond u, v2 beyond v; T, B, T2,
// B2 for the positive direction, B, T, B2, T2 for the negative one); each
// res[k] with the four candidates of angle byte angle entered by unsigned
// minimum.
DIR_FN void dir_hi_candidates(const DirWindow* p, int x0, int a, int hd1, int u, int v, int u2, int v2,
                              const uint* smoothLR, const uint* smoothL, const uint* smoothR, uint angle, uint* res) {
    uint sadz[DIR_LANES], zw[DIR_LANES], sady[DIR_LANES], xy[DIR_LANES];
    dir_sad_pairs(p, x0, u, v, -a, sadz);
    dir_sad_pairs(p, x0, v, v2, -a, zw);
    dir_sad_pairs(p, x0, v, u, a, sady);
    dir_sad_pairs(p, x0, u, u2, a, xy);
    DIR_UNROLL
    for (int k = 0; k < DIR_LANES; ++k) {
        const uint sadzw = sadz[k] + zw[k];
        const uint sadxy = sady[k] + xy[k];
        res[k] = dir_hi_enter(res[k], sadzw, sadxy, sadxy + sadzw, sady[k] + sadz[k], a, hd1, smoothLR[k], smoothL[k],
                              smoothR[k], angle);
    }
}
#endif

// The smoothness terms of GetAnglesHi at pixel x before angle k (k even,
// from 2), from the running sums of squared gradients.
typedef struct {
    float upR, upL, dnR, dnL;
    float sumUpR, sumUpL, sumDnR, sumDnL;
} DirSmooth;

DIR_FN void dir_smooth_update(const DirWindow* p, int x, int k, DirSmooth* m) {
    const int T2 = 0, T = 1, B = 2, B2 = 3;
    if (k == 2) {
        m->upR = (float)dir_abs(dir_w(p, x, 1, T) - dir_w(p, x, 3, T2));
        m->upL = (float)dir_abs(dir_w(p, x, -1, T) - dir_w(p, x, -3, T2));
        m->dnR = (float)dir_abs(dir_w(p, x, 1, B) - dir_w(p, x, 3, B2));
        m->dnL = (float)dir_abs(dir_w(p, x, -1, B) - dir_w(p, x, -3, B2));
        const float hUR = (float)dir_h(p, x, 1, T), hUL = (float)dir_h(p, x, -2, T);
        const float hDR = (float)dir_h(p, x, 1, B), hDL = (float)dir_h(p, x, -2, B);
        m->sumUpR = hUR * hUR;
        m->sumUpL = hUL * hUL;
        m->sumDnR = hDR * hDR;
        m->sumDnL = hDL * hDL;
        return;
    }
    const float hUR = (float)dir_h(p, x, k / 2, T), hUL = (float)dir_h(p, x, -k / 2 - 1, T);
    const float hDR = (float)dir_h(p, x, k / 2, B), hDL = (float)dir_h(p, x, -k / 2 - 1, B);
    m->sumUpR = m->sumUpR + hUR * hUR;
    m->sumUpL = m->sumUpL + hUL * hUL;
    m->sumDnR = m->sumDnR + hDR * hDR;
    m->sumDnL = m->sumDnL + hDL * hDL;
    m->upR = dir_sqrt(m->sumUpR);
    m->upL = dir_sqrt(m->sumUpL);
    m->dnR = dir_sqrt(m->sumDnR);
    m->dnL = dir_sqrt(m->sumDnL);
}

// The smoothness terms of the candidates from the running terms m.
DIR_FN void dir_smooth_terms(const DirSmooth* m, uint* smoothL, uint* smoothR, uint* smoothULR, uint* smoothDLR) {
    *smoothR = (uint)(int)(0.4f * dir_fmax(m->upR, m->dnR));
    *smoothL = (uint)(int)(0.4f * dir_fmax(m->upL, m->dnL));
    *smoothULR = (uint)(int)(0.4f * dir_fmax(m->upR, m->dnL));
    *smoothDLR = (uint)(int)(0.4f * dir_fmax(m->dnR, m->upL));
}

#ifndef __OPENCL_VERSION__
// GetAnglesHi for pixels x0 .. x0 + DIR_LANES - 1 of the window: the best and the
// second packed candidates of each.
DIR_FN void dir_angles_hi(const DirWindow* p, int x0, int hd1, uint* best, uint* second) {
    const int T2 = 0, T = 1, B = 2, B2 = 3;
    const int amax = hd1 ? 7 : 11;
    uint resP[DIR_LANES], resN[DIR_LANES], smoothL[DIR_LANES], smoothR[DIR_LANES], smoothULR[DIR_LANES],
        smoothDLR[DIR_LANES];
    DirSmooth m[DIR_LANES];
    DIR_UNROLL
    for (int k = 0; k < DIR_LANES; ++k) {
        resP[k] = 0x7FFFF300u;
        resN[k] = 0x7FFFF300u;
        smoothL[k] = smoothR[k] = smoothULR[k] = smoothDLR[k] = 0u;
    }
    DIR_UNROLL
    for (int a = 0; a <= amax; ++a) {
        dir_hi_candidates(p, x0, a, hd1, T, B, T2, B2, smoothULR, smoothL, smoothR, (uint)a, resP);
        dir_hi_candidates(p, x0, a, hd1, B, T, B2, T2, smoothDLR, smoothL, smoothR, (uint)(-a) & 255u, resN);
        if (!(a & 1) || a + 1 > amax) continue;
        DIR_UNROLL
        for (int k = 0; k < DIR_LANES; ++k) {
            dir_smooth_update(p, x0 + k, a + 1, &m[k]);
            dir_smooth_terms(&m[k], &smoothL[k], &smoothR[k], &smoothULR[k], &smoothDLR[k]);
        }
    }
    DIR_UNROLL
    for (int k = 0; k < DIR_LANES; ++k) {
        best[k] = qor_umin(resP[k], resN[k]);
        second[k] = resP[k] < resN[k] ? resN[k] : resP[k];
    }
}
#endif

// One set's best of the low search; num: the larger |T - B| at the columns
// x + angle and x - angle.
typedef struct {
    float rating;
    int angle;
    float dhmax;
    int num;
} DirLowBest;

// The low search's rating of an angle from its sum of byte differences diff,
// its larger h maximum dhmax and spread2 = tdiff + bdiff + 2 (tdh + bdh): the
// spread (tdiff + bdiff) / 2 + tdh + bdh is spread2 / 2, each sum of
// integers exact in float, and 0.205 x spread2 / 2 is (0.205 / 2) x spread2
// (halving a float is exact), one product.
DIR_FN float dir_low_rating(int diff, float dhmax, int spread2) {
    return (float)diff / 3.0f + dhmax + (0.205f / 2.0f) * (float)spread2;
}

// A candidate entered into a set: the later of equal ratings wins.
DIR_FN void dir_low_enter(DirLowBest* set, float rating, int angle, float dhmax, int num) {
    if (rating <= set->rating) {
        set->rating = rating;
        set->angle = angle;
        set->dhmax = dhmax;
        set->num = num;
    }
}

// low and low2 from the sets after the search.
DIR_FN void dir_low_result(const DirLowBest* lowSet, const DirLowBest* highSet, int* low, int* low2) {
    // The better set's fields one by one (a choice between whole structs stops the vectoriser).
    // Every rating is below 25500, so each set holds a searched angle: the low
    // set's is within 3 of 0, so it never gives an angle (2 |angle| <= 7), and
    // the high set's is 4 or more from 0, so it always passes that test.
    const int high = highSet->rating <= lowSet->rating;
    const float bestRating = high ? highSet->rating : lowSet->rating;
    const float dv = (float)(high ? highSet->num : lowSet->num) / (float)(int)bestRating;
    *low2 = (highSet->dhmax > 45.9f || dv < 1.4f) ? 0 : 2 * highSet->angle;
    *low = high ? *low2 : 0;
}

#ifndef __OPENCL_VERSION__
// GetAnglesLow at pixel x: low and low2 (flagless angles, 0 when unused).
// The angles in order: s = -1 then 1, d = 0 .. 12 (in steps of 2 for HD 1).
DIR_FN void dir_angles_low(const DirWindow* p, int x, int hd1, int* low, int* low2) {
    const int T2 = 0, T = 1, B = 2, B2 = 3;
    const int num0 = dir_abs(dir_w(p, x, 0, T) - dir_w(p, x, 0, B));
    DirLowBest lowSet = {25500.0f, 0, 0.0f, num0};
    DirLowBest highSet = {25500.0f, 0, 0.0f, num0};
    const int tx = dir_w(p, x, 0, T), bx = dir_w(p, x, 0, B);
    const int step = hd1 ? 2 : 1;
    for (int s = -1; s <= 1; s += 2) {
        int tdh = 0, bdh = 0;
        for (int d = 0; d <= 12; d += step) {
            const int sd = s * d;
            const int diff = dir_abs(dir_w(p, x, sd, T2) - dir_w(p, x, -sd, T)) +
                             dir_abs(dir_w(p, x, sd, T) - dir_w(p, x, -sd, B)) +
                             dir_abs(dir_w(p, x, sd, B) - dir_w(p, x, -sd, B2));
            const int tdiff = dir_abs(dir_w(p, x, sd, T) - tx) + dir_abs(dir_w(p, x, sd, B) - bx);
            const int bdiff = dir_abs(dir_w(p, x, -sd, T) - tx) + dir_abs(dir_w(p, x, -sd, B) - bx);
            // The largest h over columns e = 0 .. d grows with d: the new columns d - step + 1 .. d.
            for (int e = qor_imax(d - step + 1, 0); e <= d; ++e) {
                tdh = qor_imax(tdh, dir_dh_top(p, x, s * e));
                bdh = qor_imax(bdh, dir_dh_bottom(p, x, -s * e));
            }
            const float dhmax = (float)qor_imax(tdh, bdh);
            const float rating = dir_low_rating(diff, dhmax, tdiff + bdiff + 2 * (tdh + bdh));
            const int num = qor_imax(dir_abs(dir_w(p, x, sd, T) - dir_w(p, x, sd, B)),
                                     dir_abs(dir_w(p, x, -sd, T) - dir_w(p, x, -sd, B)));
            const int inLow = hd1 ? d <= 2 : d < 4;
            dir_low_enter(inLow ? &lowSet : &highSet, rating, sd, dhmax, num);
        }
    }
    dir_low_result(&lowSet, &highSet, low, low2);
}
#endif

// The chosen and alternative codes of a pixel from its best and second
// candidates of GetAnglesHi and its low and low2 of GetAnglesLow.
DIR_FN void dir_spatial_choose(uint best, uint second, int low, int low2, uint* chosenCode, uint* altCode) {
    uint chosen = low == 0 ? best : (0x300u | ((uint)low & 255u));
    const int bestAngle = dir_angle(best);
    if (low == 0 && dir_abs(bestAngle) >= 7 && dir_abs(low2) > dir_abs(bestAngle) && dir_sign(low2) == dir_sign(bestAngle))
        chosen = 0x300u | ((uint)low2 & 255u);
    *chosenCode = dir_code(chosen);
    *altCode = dir_code(second);
}

#ifndef __OPENCL_VERSION__
// The chosen and alternative codes of pixels x0 .. x0 + DIR_LANES - 1 of the missing row
// of window w; edge: the row has no field row on one side.
DIR_FN void dir_spatial_codes(const DirWindow* p, int x0, int hd1, int edge, uint* chosenCode, uint* altCode) {
    if (edge) {
        for (int k = 0; k < DIR_LANES; ++k) chosenCode[k] = altCode[k] = 3u;
        return;
    }
    uint best[DIR_LANES], second[DIR_LANES];
    dir_angles_hi(p, x0, hd1, best, second);
    DIR_UNROLL
    for (int k = 0; k < DIR_LANES; ++k) {
        int low = 0, low2 = 0;
        dir_angles_low(p, x0 + k, hd1, &low, &low2);
        dir_spatial_choose(best[k], second[k], low, low2, &chosenCode[k], &altCode[k]);
    }
}
#endif

// Pull-down detection sums blocks of DIR_PD_BYTES bytes by DIR_PD_ROWS rows,
// even and odd rows apart, and adds each sum >> 9 (one work item a block in
// the kernel).
#define DIR_PD_BYTES 64
#define DIR_PD_ROWS 32

// The pull-down state from group t of the record and the field's blocks
// (0 for a field narrower than a word: nothing is divided); *c the countdown
// written, less 1, into the other group.
DIR_FN int dir_pulldown_state(int prevSum, int currSum, int countdown, int type, int blocks, int* c) {
    const int norm = 32 * blocks;
    const int qPrev = blocks > 0 ? prevSum / norm : prevSum;
    const int qCurr = blocks > 0 ? currSum / norm : currSum;
    *c = countdown;
    if (type == 4) return 4;
    if ((qPrev <= 0) != (qCurr <= 0)) {
        *c = 3;
        return 3;
    }
    return countdown > 0 ? countdown : 0;
}

// The blocks of the normalisation for a field of width bytes and height
// rows: blocks of 8 words x 32 rows over width / 4 words rounded up to 8
// and the height rounded up to 8.
DIR_FN int dir_pulldown_blocks(int width, int height) {
    const int gx = (width / 4 + 7) / 8 * 8;
    const int gy = (height + 7) / 8 * 8;
    return ((gy + 31) / 32) * (gx / 8);
}

// What temporal processing writes for a pixel.
typedef struct {
    int out;
    int fd;
    int code;
} DirTemporalResult;

DIR_FN int dir_code_angle(int code) {
    const int c = code >= 128 ? code - 256 : code;
    return c >> 2;
}

// The pixels a span makes (a work item's row in the luma and chroma kernels,
// a step along a row in the CPU's temporal unit) and the columns x0 - 3 ..
// x0 + DIR_SPAN + 12 whose motion measures a temporal span's pixels share:
// their seven-wide windows and ten more, so that the kernel's loop over them
// is a whole number of 16-lane steps.
#define DIR_SPAN 64
#define DIR_SPAN_COLS (DIR_SPAN + 16)
// The field rows of a spatial work item, the missing rows of a temporal one
// and the chroma field rows of a chroma one.
#define DIR_SROWS 4
#define DIR_TROWS 16
#define DIR_CROWS 16

#ifdef __OPENCL_VERSION__
#define DIR_LOCAL __local
// The fields around a missing row from tiles in local memory of
// DIR_TILE_STRIDE bytes a row, byte 16 of each row column x0: curr and next2
// at row T, next1 and prev1 at field row i, codes at code row 2i and pastDiff
// at row i, so rows are named relative to those.
typedef struct {
    __local const uchar* curr;
    __local const uchar* next2;
    __local const uchar* next1;
    __local const uchar* prev1;
    __local const uchar* codes;
    __local const uchar* pastDiff;
    __local const uint* quads;
    int x0;
} DirTemporalWindow;

DIR_FN int dir_tile_at(__local const uchar* row0, const DirTemporalWindow* w, int x, int d, int row) {
    return row0[row * DIR_TILE_STRIDE + x - w->x0 + 16 + d];
}
DIR_FN int dir_tw_curr(const DirTemporalWindow* w, int x, int d, int row) { return dir_tile_at(w->curr, w, x, d, row); }
DIR_FN int dir_tw_next2(const DirTemporalWindow* w, int x, int d, int row) {
    return dir_tile_at(w->next2, w, x, d, row);
}
DIR_FN int dir_tw_next1(const DirTemporalWindow* w, int x, int d, int row) {
    return dir_tile_at(w->next1, w, x, d, row);
}
DIR_FN int dir_tw_prev1(const DirTemporalWindow* w, int x, int d, int row) {
    return dir_tile_at(w->prev1, w, x, d, row);
}
DIR_FN int dir_tw_code(const DirTemporalWindow* w, int x, int d, int row) {
    return dir_tile_at(w->codes, w, x, d, row);
}
DIR_FN int dir_tw_past(const DirTemporalWindow* w, int x) { return dir_tile_at(w->pastDiff, w, x, 0, 0); }

// Entry k of a row's quads packs curr's rows T and B at tile columns k - 8 and
// k - 7 (dir_tw_quad); DIR_QUADS of them cover the columns the angle reads.
#define DIR_QUADS (DIR_TILE_STRIDE + 16)
DIR_FN void dir_quads(__local const uchar* rowT, __local uint* quads) {
#pragma clang loop vectorize_width(16) interleave_count(1)
    for (int k = 0; k < DIR_QUADS; ++k) {
        __local const uchar* t = rowT + k - 8;
        quads[k] = (uint)t[0] | (uint)t[DIR_TILE_STRIDE] << 8 | (uint)t[1] << 16 | (uint)t[DIR_TILE_STRIDE + 1] << 24;
    }
}
DIR_FN uint dir_tw_quad(const DirTemporalWindow* w, int x, int d) { return w->quads[x - w->x0 + 24 + d]; }
#else
#define DIR_LOCAL
// The fields around the current one; prev1 and next1 of the other parity.
typedef struct {
    DirPlane curr;
    DirPlane prev1;
    DirPlane next1;
    DirPlane next2;
    DirPlane codes;
    DirPlane pastDiff;
} DirTemporalInputs;

// The fields around the missing row next to field row i, rows named as in
// the kernel's window: curr and next2 relative to row T = i - t, next1, prev1
// and pastDiff to row i, codes to code row 2i.
typedef struct {
    const DirTemporalInputs* in;
    int i;
    int t;
} DirTemporalWindow;

DIR_FN int dir_tw_curr(const DirTemporalWindow* w, int x, int d, int row) {
    return dir_at(w->in->curr, x, d, w->i - w->t + row);
}
DIR_FN int dir_tw_next2(const DirTemporalWindow* w, int x, int d, int row) {
    return dir_at(w->in->next2, x, d, w->i - w->t + row);
}
DIR_FN int dir_tw_next1(const DirTemporalWindow* w, int x, int d, int row) {
    return dir_at(w->in->next1, x, d, w->i + row);
}
DIR_FN int dir_tw_prev1(const DirTemporalWindow* w, int x, int d, int row) {
    return dir_at(w->in->prev1, x, d, w->i + row);
}
DIR_FN int dir_tw_code(const DirTemporalWindow* w, int x, int d, int row) {
    return dir_at(w->in->codes, x, d, 2 * w->i + row);
}
DIR_FN int dir_tw_past(const DirTemporalWindow* w, int x) { return dir_at(w->in->pastDiff, x, 0, w->i); }
#endif

#ifndef __OPENCL_VERSION__
// Rows T and B of curr at columns x + d and x + d + 1, one byte each:
// T(x + d) | B(x + d) << 8 | T(x + d + 1) << 16 | B(x + d + 1) << 24.
DIR_FN uint dir_tw_quad(const DirTemporalWindow* w, int x, int d) {
    return (uint)dir_tw_curr(w, x, d, 0) | (uint)dir_tw_curr(w, x, d, 1) << 8 | (uint)dir_tw_curr(w, x, d + 1, 0) << 16 |
           (uint)dir_tw_curr(w, x, d + 1, 1) << 24;
}
#endif

// What the motion measures of the pixels around a column of the missing row
// take from that column, entry k for column x0 - 3 + k: of the field rows
// T - 1 .. T + 2 the sum and the future differences (sumFd: sum + (fd << 16))
// and the least and largest byte; the future and past differences of rows T
// and T + 1 (f2P2: f2 + (p2 << 16)); |next1 - prev1| at the missing row; of
// rows T - 1 .. T + 1 the sum and the vertical differences (HD 0 only). Seven
// columns' sums of either half stay below 2^16 (7 x 1020), so a window adds
// both halves at once.
typedef struct {
    int sumFd[DIR_SPAN_COLS], minPix[DIR_SPAN_COLS], maxPix[DIR_SPAN_COLS], f2P2[DIR_SPAN_COLS];
    int np[DIR_SPAN_COLS], sum3[DIR_SPAN_COLS], dv[DIR_SPAN_COLS];
} DirColumns;

// Entry k of cols: column x.
DIR_FN void dir_temporal_column(const DirTemporalWindow* w, int x, int hd1, DIR_LOCAL DirColumns* cols, int k) {
    int sum = 0, minPix = 255, maxPix = 0, fd = 0, f2 = 0, p2 = 0, sum3 = 0, dv = 0;
    DIR_UNROLL
    for (int r = -1; r <= 2; ++r) {
        const int v = dir_tw_curr(w, x, 0, r);
        sum += v;
        minPix = qor_imin(minPix, v);
        maxPix = qor_imax(maxPix, v);
        fd += dir_abs(dir_tw_next2(w, x, 0, r) - v) >> 2;
        if (r <= 1) {
            sum3 += v;
            dv += dir_abs(v - dir_tw_curr(w, x, 0, r + 1));
        }
    }
    DIR_UNROLL
    for (int y = 0; y <= 1; ++y) {
        const int v = dir_tw_curr(w, x, 0, y);
        const int avgN = (dir_tw_next1(w, x, 0, y - 1) + dir_tw_next1(w, x, 0, y) + 1) >> 1;
        const int avgP = (dir_tw_prev1(w, x, 0, y - 1) + dir_tw_prev1(w, x, 0, y) + 1) >> 1;
        f2 += dir_abs(avgN - v) >> 2;
        p2 += dir_abs(avgP - v) >> 2;
    }
    cols->sumFd[k] = sum + (fd << 16);
    cols->minPix[k] = minPix;
    cols->maxPix[k] = maxPix;
    cols->f2P2[k] = f2 + (p2 << 16);
    cols->np[k] = dir_abs(dir_tw_next1(w, x, 0, 0) - dir_tw_prev1(w, x, 0, 0));
    if (!hd1) {
        cols->sum3[k] = sum3;
        cols->dv[k] = dv;
    }
}

// x / 30 for 0 <= x <= 7650 (a motion window's 28 field bytes and two more)
// and x / 28 for 0 <= x <= 2040, as a product and a shift: the same quotient
// over those ranges (a test checks every value), and fewer vector
// instructions than a signed division.
DIR_FN int dir_div30(int x) { return (x * 8739) >> 18; }
DIR_FN int dir_div28(int x) { return (x * 2341) >> 16; }

// Pixel x of the window's missing row; interior: the pixel may take its
// alternative angle; cols: its columns x - 3 .. x + 3 from entry k.
DIR_FN DirTemporalResult dir_temporal(const DirTemporalWindow* w, int x, int hd1, int state, int interior,
                                      DIR_LOCAL const DirColumns* cols, int k) {
    const int T = 0, B = 1;
    // 1. Angle.
    int code = dir_tw_code(w, x, 0, 0);
    if (!hd1 && interior) {
        const int own = dir_sign(dir_code_angle(code));
        int count = 1;
        count += dir_sign(dir_code_angle(dir_tw_code(w, x, -1, 0))) == own;
        count += dir_sign(dir_code_angle(dir_tw_code(w, x, 1, 0))) == own;
        DIR_UNROLL
        for (int d = -1; d <= 1; ++d) {
            count += dir_sign(dir_code_angle(dir_tw_code(w, x, d, -2))) == own;
            count += dir_sign(dir_code_angle(dir_tw_code(w, x, d, 2))) == own;
        }
        if (count <= 2) code = dir_tw_code(w, x, 0, 1);
    }
    const int a = dir_code_angle(code);
    const int flags = code & 3;
    // 2. Interpolation.
    const int h = dir_abs(a) >> 1, o = dir_abs(a) & 1;
    // The right pair from row T and the left from B for a >= 0, else the
    // other way round: rows T and B at x + h, x + h + 1 and x - h - 1, x - h
    // from two packed reads (h + o <= 16, so a byte read only for o = 1 is
    // never needed beyond x +- 16).
    const uint right = dir_tw_quad(w, x, h), left = dir_tw_quad(w, x, -h - 1);
    const int tR = (int)(right & 255u), bR = (int)(right >> 8 & 255u);
    const int tR1 = (int)(right >> 16 & 255u), bR1 = (int)(right >> 24);
    const int tL1 = (int)(left & 255u), bL1 = (int)(left >> 8 & 255u);
    const int tL = (int)(left >> 16 & 255u), bL = (int)(left >> 24);
    const int nearR = a >= 0 ? tR : bR, nearL = a >= 0 ? bL : tL;
    const int farR = o ? (a >= 0 ? tR1 : bR1) : nearR, farL = o ? (a >= 0 ? bL1 : tL1) : nearL;
    int sR = nearR + farR;
    int sL = nearL + farL;
    if (a != 0 && flags == 1) sR = sL;
    if (a != 0 && flags == 2) sL = sR;
    const int t2 = 2 * dir_tw_curr(w, x, 0, T), b2 = 2 * dir_tw_curr(w, x, 0, B);
    const int hi4 = qor_imax(qor_imax(t2, b2), qor_imax(sR, sL));
    const int lo4 = qor_imin(qor_imin(t2, b2), qor_imin(sR, sL));
    const int m2 = t2 + b2 + sR + sL - hi4 - lo4;
    const int edgeStep = qor_imin(dir_abs(nearR - (a >= 0 ? bR : tR)), dir_abs(nearL - (a >= 0 ? tL : bL)));
    // sR + sL and m2 (the middle two of four sums) are not negative.
    const int sp = (dir_abs(a) < 11 && edgeStep > 16) ? (4 * (sR + sL) + 2) >> 4 : (4 * m2 + 2) >> 4;
    // 4. Motion measures.
    const int futr = dir_tw_next1(w, x, 0, 0), past = dir_tw_prev1(w, x, 0, 0);
    int sumFd = 0, minPix = 255, maxPix = 0, f2P2 = 0;
    DIR_UNROLL
    for (int d = 0; d <= 6; ++d) {
        sumFd += cols->sumFd[k + d];
        minPix = qor_imin(minPix, cols->minPix[k + d]);
        maxPix = qor_imax(maxPix, cols->maxPix[k + d]);
        f2P2 += cols->f2P2[k + d];
    }
    const int sum = sumFd & 0xffff, fdSum = sumFd >> 16, f2 = f2P2 & 0xffff, p2 = f2P2 >> 16;
    const int lum = dir_div30(sum + futr + past);
    const int minB = qor_imin(minPix, qor_imax(futr, past));
    const int maxB = qor_imax(maxPix, qor_imin(futr, past));
    float contrast = (float)(1 + dir_div28(maxB - minB));
    float coeff = (float)(lum + minPix) / 512.0f;
    if (coeff < 0.1f) coeff = 2.0f;
    // Not negative (coeff >= 0, contrast >= 1), so thr / 4 is thr >> 2.
    int thr = (int)(coeff * contrast * 32.0f);
    const int fd = qor_imin(255, fdSum);
    const int pd = dir_tw_past(w, x);
    const int fd2 = (f2 >> 2) + fd;
    const int pd2 = (p2 >> 2) + pd;
    float ratio = 1.0f;
    if (!hd1) {
        int dh = 0, dv = 0;
        DIR_UNROLL
        for (int d = 0; d <= 5; ++d) {
            dv += cols->dv[k + d];
            dh += dir_abs(cols->sum3[k + d] - cols->sum3[k + d + 1]);
        }
        ratio = (float)dh / (float)(dv == 0 ? 1 : dv);
    }
    // 5. Motion decision.
    int F, P;
    if (state > 0) {
        F = fd < (thr >> 2) || fd2 < (int)(contrast * 8.0f);
        P = pd < (thr >> 2) || pd2 < (int)(contrast * 8.0f);
        if (state == 4) F = P = 0;
        if (lum > 48) {
            F = P = F && P;
        } else {
            F = P = 1;
        }
    } else {
        if (ratio > 2.0f) {
            contrast = 0.5f;
            thr = thr >> 2;
        }
        F = fd < thr || fd < (int)(contrast * 16.0f);
        P = pd < thr || pd < (int)(contrast * 16.0f);
        const int range = maxPix - minPix;
        F = F && (range > 16 || fd + pd < 32);
        P = P && (range > 16 || fd + pd < 32);
        if (!(F && P)) {
            F = F && (range > 64 || fd + pd < 32);
            P = P && (range > 64 || fd + pd < 32);
        }
    }
    if (!(F && P)) {
        F = F && (fd2 < thr || fd < 16);
        P = P && (pd2 < thr || pd < 16);
    }
    // 6. Band.
    const int cc = 4 * qor_imax(qor_imax(cols->np[k + 2], cols->np[k + 3]), cols->np[k + 4]);
    const int fDiff = qor_imax(dir_div28(fd * 8), cc), pDiff = qor_imax(dir_div28(pd * 8), cc);
    int weave = 0, band = 0;
    if (F && P) {
        weave = (past + futr + 1) >> 1;
        band = (fDiff + pDiff) >> 3;
    } else if (F) {
        weave = futr;
        band = fDiff >> 2;
    } else if (P) {
        weave = past;
        band = pDiff >> 2;
    }
    weave = qor_imin(weave, 255);
    band = qor_imin(band, 255);
    // 7. Output.
    DirTemporalResult res;
    res.out = (F || P) ? qor_imin(qor_imax(sp, weave - band), weave + band) : sp;
    res.fd = fd;
    res.code = 2 * F + P;
    return res;
}

// Chroma byte x (0..3 within its word, lane pair given by the map codes) of
// the missing row: above and below the field's bytes around it, prev and
// next the other parity's; c the pair's motion code.
DIR_FN int dir_chroma(int above, int below, int prev, int next, int c) {
    const int spatial = (above + below) >> 1;
    const int futr = (c >> 1) & 1, pastOk = c & 1;
    if (futr && pastOk) return (next + prev) >> 1;
    if (futr) return next;
    if (pastOk) return prev;
    return spatial;
}

#ifndef __OPENCL_VERSION__
}  // namespace oxa
#endif

#endif
