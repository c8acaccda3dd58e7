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

// The bytes at four places of an 8-bit plane: byte column i (clamped) of row j.
static inline __attribute__((always_inline)) uint4 frc_bytes(qor_desc d, int4 i, int4 j) {
    const int4 at = j * d.pitch + i;
    return (uint4)(d.rows[at.s0], d.rows[at.s1], d.rows[at.s2], d.rows[at.s3]);
}
