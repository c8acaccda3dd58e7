// Lane helpers of the frame-rate conversion's kernels: PoCL does not
// vectorise their work items (their reads gather), so an item's pixels, or
// its reads at several places, are the lanes of short vectors; lane k gives
// the bits the scalar code of pixel k gave.

// Lane-wise helpers on N lanes (4, 8 and 16):
// frc_div255_N: x / 255 without a division: the product with the reciprocal,
// corrected by one step, gives the quotient's bits exactly (checked for every
// mantissa; no x here is near the ends of float's range).
// frc_sn16_N: the same for x / 32767 of whole numbers x of a short (exact for
// all of them), then no less than -1: a signed 16-bit normalised channel.
// frc_blend_N: the linear filter's blend of four texels at weights a and b.
// frc_index_N: linear-filter indices of normalised places along axes of n
// texels, clamped to edge: the first (returned) and second of each and the
// weight of the second.
// Lanes are floored with __builtin_elementwise_floor: one rounding instruction
// for all lanes, where the library's vector floor takes about a dozen (both exact).
#define FRC_LANES(N)                                                                                              \
    static inline __attribute__((always_inline)) float##N frc_div255_##N(float##N x) {                            \
        const float##N q = x * (1.0f / 255.0f);                                                                   \
        return fma(fma(-q, 255.0f, x), 1.0f / 255.0f, q);                                                         \
    }                                                                                                             \
    static inline __attribute__((always_inline)) float##N frc_sn16_##N(float##N x) {                              \
        const float##N q = x * (1.0f / 32767.0f);                                                                 \
        return fmax(fma(fma(-q, 32767.0f, x), 1.0f / 32767.0f, q), -1.0f);                                        \
    }                                                                                                             \
    static inline __attribute__((always_inline)) float##N frc_blend_##N(float##N a, float##N b, float##N t00,      \
                                                                         float##N t10, float##N t01, float##N t11) { \
        const float##N w00 = (1.0f - a) * (1.0f - b), w10 = a * (1.0f - b);                                      \
        const float##N w01 = (1.0f - a) * b, w11 = a * b;                                                         \
        return w00 * t00 + w10 * t10 + w01 * t01 + w11 * t11;                                                     \
    }                                                                                                             \
    static inline __attribute__((always_inline)) int##N frc_index_##N(float##N s, int##N n, float##N* frac,        \
                                                                       int##N* i1) {                              \
        const float##N t = s * convert_float##N(n) - 0.5f;                                                        \
        const float##N f = __builtin_elementwise_floor(t);                                                        \
        *frac = t - f;                                                                                            \
        const int##N i = convert_int##N(f);                                                                       \
        *i1 = clamp(i + 1, 0, n - 1);                                                                             \
        return clamp(i, 0, n - 1);                                                                                \
    }
FRC_LANES(4)
FRC_LANES(8)
FRC_LANES(16)

// Whether every lane of a comparison's mask (-1 or 0) is set: one reduction of
// the lanes, where the library's all() tests them one by one, with branches.
static inline __attribute__((always_inline)) bool frc_all_4(int4 m) { return __builtin_reduce_and(m) != 0; }
static inline __attribute__((always_inline)) bool frc_all_16(int16 m) { return __builtin_reduce_and(m) != 0; }

// The bytes at four places of an 8-bit plane: byte column i (clamped) of row j.
static inline __attribute__((always_inline)) uint4 frc_bytes(qor_desc d, int4 i, int4 j) {
    const int4 at = j * d.pitch + i;
    return (uint4)(d.rows[at.s0], d.rows[at.s1], d.rows[at.s2], d.rows[at.s3]);
}

// Whether four places' linear-filter indices lie between the same two rows in
// consecutive columns (as a smooth field puts them).
static inline __attribute__((always_inline)) bool frc_in_row(int4 i0, int4 i1, int4 j0, int4 j1) {
    const int4 steps = (int4)(0, 1, 2, 3);
    return frc_all_4((j0 == j0.s0) & (j1 == j1.s0) & (i0 == i0.s0 + steps) & (i1 == i0.s0 + 1 + steps));
}

// Lane 4k of each quarter of v over the quarter's four lanes.
#define FRC_QUARTER_FIRSTS(v) __builtin_shufflevector(v, v, 0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12)

// The same for each quarter of sixteen places, as one test of all lanes.
static inline __attribute__((always_inline)) bool frc_in_rows_4(int16 i0, int16 i1, int16 j0, int16 j1) {
    const int16 first = FRC_QUARTER_FIRSTS(i0) + (int16)((int4)(0, 1, 2, 3), (int4)(0, 1, 2, 3), (int4)(0, 1, 2, 3),
                                                         (int4)(0, 1, 2, 3));
    return frc_all_16((j0 == FRC_QUARTER_FIRSTS(j0)) & (j1 == FRC_QUARTER_FIRSTS(j1)) & (i0 == first) &
                      (i1 == first + 1));
}

// Lanes 4k to 4k + 3 of the k-th row's bytes from its column, as 0 to 1: bytes
// 0-3 in *lo, bytes 1-4 in *hi, each row read by one 4-byte load and one byte.
static inline __attribute__((always_inline)) void frc_row_bytes_4(__global const uchar* a, __global const uchar* b,
                                                                  __global const uchar* c, __global const uchar* d,
                                                                  float16* lo, float16* hi) {
    const uchar16 l = (uchar16)(vload4(0, a), vload4(0, b), vload4(0, c), vload4(0, d));
    const uchar16 h = (uchar16)(l.s123, a[4], l.s567, b[4], l.s9ab, c[4], l.sdef, d[4]);
    *lo = frc_div255_16(convert_float16(l));
    *hi = frc_div255_16(convert_float16(h));
}

// Linear reads (0 to 255) at sixteen places of 8-bit planes p0 to p3 (lanes 4k
// to 4k + 3 in pk) whose indices frc_in_rows_4 accepts: columns from i0, rows
// j0 and j1, weights a and b; each row's five bytes read once.
static inline __attribute__((always_inline)) float16 frc_rows_read_4(qor_desc p0, qor_desc p1, qor_desc p2, qor_desc p3,
                                                                     int16 i0, int16 j0, int16 j1, float16 a,
                                                                     float16 b) {
    __global const uchar* a0 = qor__row_d(p0, j0.s0) + i0.s0;
    __global const uchar* a1 = qor__row_d(p0, j1.s0) + i0.s0;
    __global const uchar* b0 = qor__row_d(p1, j0.s4) + i0.s4;
    __global const uchar* b1 = qor__row_d(p1, j1.s4) + i0.s4;
    __global const uchar* c0 = qor__row_d(p2, j0.s8) + i0.s8;
    __global const uchar* c1 = qor__row_d(p2, j1.s8) + i0.s8;
    __global const uchar* d0 = qor__row_d(p3, j0.sc) + i0.sc;
    __global const uchar* d1 = qor__row_d(p3, j1.sc) + i0.sc;
    float16 t00, t10, t01, t11;
    frc_row_bytes_4(a0, b0, c0, d0, &t00, &t10);
    frc_row_bytes_4(a1, b1, c1, d1, &t01, &t11);
    return frc_blend_16(a, b, t00, t10, t01, t11) * 255.0f;
}
