// The compute device's prelude, compiled in front of every program.
//
// IMAGES. Every device image is a pitched buffer: a header of
// QOR_PLANE_HEADER_BYTES bytes whose first eight 32-bit words describe the
// plane (width, height, bytes per pixel, row bytes, rows allocated, pitch,
// order, type), then the rows, `pitch` bytes apart. A kernel takes an image
// (the plane itself or one of its image views) as `__global uchar*` (or
// `__global const uchar*`) and reaches it only through the accessors below,
// which read its texels as the view's format F:
//
//   F         view (order/type)        value T  texel bytes
//   r_u8      R/UnsignedInt8           uint     1
//   r_u32     R/UnsignedInt32          uint     4   (byte 0 leftmost, in the low bits)
//   r_un8     R/UnsignedInt8Norm       float    1
//   r_sn16    R/SignedInt16Norm        float    2
//   rg_u8     RG/UnsignedInt8          uint2    2
//   rg_un8    RG/UnsignedInt8Norm      float2   2
//   rg_sn16   RG/SignedInt16Norm       float2   4
//   rgba_u8   RGBA/UnsignedInt8        uint4    4
//   rgba_un8  RGBA/UnsignedInt8Norm    float4   4
//   bgra_u8   BGRA/UnsignedInt8        uint4    4   (.x = R = byte 2, .y = G, .z = B = byte 0, .w = A)
//   bgra_un8  BGRA/UnsignedInt8Norm    float4   4
//
//   int  qor_width_F(img)                     texels per row: ceil(row bytes / texel bytes)
//   int  qor_height(img)                      rows
//   int2 qor_size_F(img)                      (width, height)
//   T    qor_read_F(img, sampler, float2 c)   sampled read
//   T    qor_readi_F(img, sampler, int2 c)    integer coordinates (nearest, unnormalised)
//   void qor_write_F(img, int2 c, T v)        a write outside the view does nothing
//
// A kernel that reads one image many times reads its descriptor once:
//   qor_desc d = qor_load_desc(img);           then the same reads, from d:
//   qor_width_F_d(d), qor_size_F_d(d), qor_read_F_d(d, sampler, c), qor_readi_F_d(d, sampler, c)
// d.height is the image's rows. With a sampler that is a compile-time constant
// the branches of the sampler arithmetic fold away; a linear clamp-to-edge read
// then works on plain floats and ints only, so that PoCL vectorises a kernel
// making such reads across its work items (vector types and private arrays
// stop that).
//
// An R/UnsignedInt32 view of an 8-bit plane 1366 pixels wide is 342 texels
// wide: its last texel holds the row's last two pixels and two bytes of the
// row's padding (the pitch is at least the row rounded up to 4 bytes).
// Reads: UnsignedInt8Norm c / 255.0f; SignedInt16Norm max(c / 32767.0f, -1.0f).
// Writes: UnsignedInt8 and UnsignedInt32 store the value saturated to the
// channel; UnsignedInt8Norm round(v * 255) and SignedInt16Norm round(v * 32767),
// rounded to nearest even and saturated.
//
// SAMPLERS are ints with the bits of OpenCL's sampler constants: OR one of
// each group (0 is unnormalised, nearest, no addressing):
//   coordinates  QOR_NORMALIZED (1), else unnormalised
//   addressing   QOR_CLAMP_TO_EDGE (2), QOR_BORDER (4: zero outside),
//                QOR_REPEAT (6), QOR_MIRRORED_REPEAT (8) (the last two with
//                normalised coordinates only); none (0) reads as clamp-to-edge
//   filter       QOR_NEAREST (0x10), QOR_LINEAR (0x20: normalised formats only;
//                the integer formats always read the nearest texel)
// The arithmetic is OpenCL's sampler rules, in this order, in single precision:
//   u = normalised ? s * width : s
//   nearest: i = floor(u)
//   linear:  i0 = floor(u - 0.5), i1 = i0 + 1, a = (u - 0.5) - floor(u - 0.5),
//            likewise j0, j1, b along y;
//            v = (1-a)(1-b) T(i0,j0) + a(1-b) T(i1,j0) + (1-a)b T(i0,j1) + ab T(i1,j1),
//            each weight formed first, the sum from left to right
//   clamp-to-edge clamps each index to the image; border gives 0 outside it;
//   repeat and mirrored repeat map s as OpenCL does before indexing.
//
// ROUNDING: qor_floor(x) and qor_ceil(x) are floor and ceil, exactly, inlined
// (the library's are calls or branches).
//
// INTEGER MIN AND MAX: qor_imin(a, b), qor_imax(a, b), qor_iclamp(v, lo, hi)
// and, for uint, qor_umin(a, b) and qor_umax(a, b), as selects (the library's
// min, max and clamp are calls that keep a kernel's own loop from being
// vectorised).
//
// PLAIN ACCESS for word-wise kernels: qor_pitch(img) bytes between rows,
// qor_row(img, y) the first byte of row y (as __global uchar*),
// qor_plane_width/height/rows_allocated/bytes_per_pixel/row_bytes(img).
//
// MEDIA BUILT-INS (with -Dcl_tovek_media_ops2, which the program registry adds),
// for uint and uint vectors (n = 2, 3, 4, 8, 16) unless stated:
//   floatn tovek_unpack0..3(uintn w)        byte 0..3 of w as a float
//   uint   tovek_pack(float4 v)             byte k = v[k] rounded towards zero, clamped to 0..255
//   uintn  tovek_bitalign(a, b, c)          ((a:b as 64 bits) >> (c & 31)), low word
//   uintn  tovek_bytealign(a, b, c)         ((a:b as 64 bits) >> 8 * (c & 3)), low word
//   uintn  tovek_lerp(a, b, c)              per byte (a + b + (c & 1)) >> 1
//   uintn  tovek_sad(a, b, c)               sum over bytes |a - b|, plus c
//   uintn  tovek_sadhi(a, b, c)             (sum over bytes |a - b|) << 16, plus c
//   uint   tovek_sad4(uint4 a, uint4 b, uint c)  the four words' byte sums, plus c
//   uintn  tovek_msad(a, b, c)              tovek_sad without the bytes where b is 0
//   ulongn tovek_qsad(ulongn a, uintn b, ulongn c)   16-bit lane k (0..3): the SAD of
//          bytes k..k+3 of a against b, plus lane k of c, saturated to 0xFFFF
//   ulongn tovek_mqsad(ulongn a, uintn b, ulongn c)  the same with tovek_msad's mask
//   uintn/intn/floatn tovek_min3, tovek_max3, tovek_median3(a, b, c)
//
// Names starting with qor__ are internal.

#pragma OPENCL FP_CONTRACT OFF
// A loop whose pragma asks for a vectorisation or unrolling that the compiler
// cannot do in some copy of it (PoCL clones a kernel's body into its
// work-item loops) would make every cold build print a warning on the tool's
// standard error; what vectorises is measured in the benchmarks instead.
#pragma clang diagnostic ignored "-Wpass-failed"

#ifndef QOR_PLANE_HEADER_BYTES
#define QOR_PLANE_HEADER_BYTES 128
#endif

#define QOR_NORMALIZED 1
#define QOR_CLAMP_TO_EDGE 2
#define QOR_BORDER 4
#define QOR_REPEAT 6
#define QOR_MIRRORED_REPEAT 8
#define QOR_NEAREST 0x10
#define QOR_LINEAR 0x20
#define QOR__ADDRESS_BITS 0xE

// ---- rounding ----

static inline float qor_floor(float x) { return __builtin_floorf(x); }
static inline float qor_ceil(float x) { return __builtin_ceilf(x); }

// ---- integer min and max ----

static inline int qor_imin(int a, int b) { return b < a ? b : a; }
static inline int qor_imax(int a, int b) { return a < b ? b : a; }
static inline int qor_iclamp(int v, int lo, int hi) { return qor_imin(qor_imax(v, lo), hi); }
static inline uint qor_umin(uint a, uint b) { return b < a ? b : a; }
static inline uint qor_umax(uint a, uint b) { return a < b ? b : a; }

// ---- the plane descriptor ----

static inline uint qor__desc(__global const uchar* img, int field) { return ((__global const uint*)img)[field]; }
static inline int qor_plane_width(__global const uchar* img) { return (int)qor__desc(img, 0); }
static inline int qor_height(__global const uchar* img) { return (int)qor__desc(img, 1); }
static inline int qor_plane_height(__global const uchar* img) { return (int)qor__desc(img, 1); }
static inline int qor_plane_bytes_per_pixel(__global const uchar* img) { return (int)qor__desc(img, 2); }
static inline int qor_plane_row_bytes(__global const uchar* img) { return (int)qor__desc(img, 3); }
static inline int qor_plane_rows_allocated(__global const uchar* img) { return (int)qor__desc(img, 4); }
static inline int qor_pitch(__global const uchar* img) { return (int)qor__desc(img, 5); }

// Like strchr, it takes a read-only image too; write only through a writable one.
static inline __global uchar* qor_row(__global const uchar* img, int y) {
    return (__global uchar*)img + QOR_PLANE_HEADER_BYTES + (size_t)y * qor__desc(img, 5);
}

typedef struct {
    __global const uchar* rows;
    int row_bytes;
    int height;
    int pitch;
} qor_desc;

static inline qor_desc qor_load_desc(__global const uchar* img) {
    qor_desc d;
    d.rows = img + QOR_PLANE_HEADER_BYTES;
    d.row_bytes = (int)qor__desc(img, 3);
    d.height = (int)qor__desc(img, 1);
    d.pitch = (int)qor__desc(img, 5);
    return d;
}

static inline __global const uchar* qor__row_d(qor_desc d, int y) { return d.rows + (size_t)y * (size_t)d.pitch; }

// ---- sampler arithmetic ----

// Index along an axis of n texels for nearest filtering.
static inline int qor__nearest_index(float s, int n, int sampler) {
    const int address = sampler & QOR__ADDRESS_BITS;
    const bool normalized = (sampler & QOR_NORMALIZED) != 0;
    const float fn = (float)n;
    if (normalized && address == QOR_REPEAT) {
        const int i = convert_int_sat_rtn((s - qor_floor(s)) * fn);
        return i > n - 1 ? i - n : i;
    }
    if (normalized && address == QOR_MIRRORED_REPEAT) {
        const float m = fabs(s - 2.0f * rint(0.5f * s));
        return min(convert_int_sat_rtn(m * fn), n - 1);
    }
    return convert_int_sat_rtn(normalized ? s * fn : s);
}

// True when linear filtering clamps its indices itself (clamp-to-edge, or no addressing).
static inline bool qor__linear_clamps(int sampler) {
    const int address = sampler & QOR__ADDRESS_BITS;
    const bool normalized = (sampler & QOR_NORMALIZED) != 0;
    return address != QOR_BORDER && !(normalized && (address == QOR_REPEAT || address == QOR_MIRRORED_REPEAT));
}

// Indices i0 (returned) and *i1 along an axis for linear filtering; *frac receives the weight of i1.
// When qor__linear_clamps(sampler) both come clamped into the axis, converted first and then clamped
// as ints (a position beyond int's range, or NaN, has no defined index).
static inline int qor__linear_index(float s, int n, int sampler, float* frac, int* i1) {
    const int address = sampler & QOR__ADDRESS_BITS;
    const bool normalized = (sampler & QOR_NORMALIZED) != 0;
    const float fn = (float)n;
    float u;
    if (normalized && address == QOR_REPEAT)
        u = (s - qor_floor(s)) * fn;
    else if (normalized && address == QOR_MIRRORED_REPEAT)
        u = fabs(s - 2.0f * rint(0.5f * s)) * fn;
    else
        u = normalized ? s * fn : s;
    const float t = u - 0.5f;
    const float f = qor_floor(t);
    *frac = t - f;
    if (qor__linear_clamps(sampler)) {
        const int i = (int)f;
        *i1 = clamp(i + 1, 0, n - 1);
        return clamp(i, 0, n - 1);
    }
    int i0 = convert_int_sat(f);
    *i1 = add_sat(i0, 1);
    if (normalized && address == QOR_REPEAT) {
        if (i0 < 0) i0 += n;
        if (*i1 > n - 1) *i1 -= n;
    } else if (normalized && address == QOR_MIRRORED_REPEAT) {
        i0 = max(i0, 0);
        *i1 = min(*i1, n - 1);
    }
    return i0;
}

// True when (i, j) is outside and the sampler reads the border; else clamps (i, j) into the image.
static inline bool qor__address(int sampler, int2 size, int* i, int* j) {
    if ((sampler & QOR__ADDRESS_BITS) == QOR_BORDER) return *i < 0 || *j < 0 || *i >= size.x || *j >= size.y;
    *i = clamp(*i, 0, size.x - 1);
    *j = clamp(*j, 0, size.y - 1);
    return false;
}

// ---- texel loads and stores of each format, at the texel's first byte ----

static inline uint qor__load_r_u8(__global const uchar* p) { return *p; }
static inline void qor__store_r_u8(__global uchar* p, uint v) { *p = convert_uchar_sat(v); }
static inline uint qor__load_r_u32(__global const uchar* p) { return *(__global const uint*)p; }
static inline void qor__store_r_u32(__global uchar* p, uint v) { *(__global uint*)p = v; }
static inline void qor__store_r_un8(__global uchar* p, float v) { *p = convert_uchar_sat_rte(v * 255.0f); }
static inline void qor__store_r_sn16(__global uchar* p, float v) {
    *(__global short*)p = convert_short_sat_rte(v * 32767.0f);
}
static inline uint2 qor__load_rg_u8(__global const uchar* p) { return convert_uint2(vload2(0, p)); }
static inline void qor__store_rg_u8(__global uchar* p, uint2 v) { vstore2(convert_uchar2_sat(v), 0, p); }
static inline void qor__store_rg_un8(__global uchar* p, float2 v) { vstore2(convert_uchar2_sat_rte(v * 255.0f), 0, p); }
static inline void qor__store_rg_sn16(__global uchar* p, float2 v) {
    vstore2(convert_short2_sat_rte(v * 32767.0f), 0, (__global short*)p);
}
static inline uint4 qor__load_rgba_u8(__global const uchar* p) { return convert_uint4(vload4(0, p)); }
static inline void qor__store_rgba_u8(__global uchar* p, uint4 v) { vstore4(convert_uchar4_sat(v), 0, p); }
static inline void qor__store_rgba_un8(__global uchar* p, float4 v) {
    vstore4(convert_uchar4_sat_rte(v * 255.0f), 0, p);
}
static inline uint4 qor__load_bgra_u8(__global const uchar* p) { return qor__load_rgba_u8(p).zyxw; }
static inline void qor__store_bgra_u8(__global uchar* p, uint4 v) { qor__store_rgba_u8(p, v.zyxw); }
static inline void qor__store_bgra_un8(__global uchar* p, float4 v) { qor__store_rgba_un8(p, v.zyxw); }

// Channel c of the texel at p of each normalised format, as a plain float, and the texel.
static inline float qor__channel_r_un8(__global const uchar* p, int c) { return (float)p[0] / 255.0f; }
static inline float qor__channel_r_sn16(__global const uchar* p, int c) {
    return max((float)((__global const short*)p)[0] / 32767.0f, -1.0f);
}
static inline float qor__channel_rg_un8(__global const uchar* p, int c) {
    return (float)((*(__global const ushort*)p >> (8 * c)) & 0xFF) / 255.0f;
}
static inline float qor__channel_rg_sn16(__global const uchar* p, int c) {
    return max((float)((__global const short*)p)[c] / 32767.0f, -1.0f);
}
static inline float qor__channel_rgba_un8(__global const uchar* p, int c) {
    return (float)((*(__global const uint*)p >> (8 * c)) & 0xFF) / 255.0f;
}
static inline float qor__channel_bgra_un8(__global const uchar* p, int c) { return qor__channel_rgba_un8(p, c == 3 ? 3 : 2 - c); }

// A value of CH (1, 2 or 4) channels, channel c being FN(X, c).
#define QOR__VALUE1(FN, X) FN(X, 0)
#define QOR__VALUE2(FN, X) (float2)(FN(X, 0), FN(X, 1))
#define QOR__VALUE4(FN, X) (float4)(FN(X, 0), FN(X, 1), FN(X, 2), FN(X, 3))

#define QOR__NORMALISED_LOAD(F, T, CH)                                                              \
    static inline T qor__load_##F(__global const uchar* p) { return QOR__VALUE##CH(qor__channel_##F, p); }

QOR__NORMALISED_LOAD(r_un8, float, 1)
QOR__NORMALISED_LOAD(r_sn16, float, 1)
QOR__NORMALISED_LOAD(rg_un8, float2, 2)
QOR__NORMALISED_LOAD(rg_sn16, float2, 2)
QOR__NORMALISED_LOAD(rgba_un8, float4, 4)
QOR__NORMALISED_LOAD(bgra_un8, float4, 4)

// The four texels of a linear read and their weights.
typedef struct {
    __global const uchar *p00, *p10, *p01, *p11;
    float w00, w10, w01, w11;
} qor__corners;

// ---- the accessors of each format ----

#define QOR__FORMAT(F, T, BYTES)                                                                    \
    static inline int qor_width_##F##_d(qor_desc d) { return (d.row_bytes + (BYTES - 1)) / BYTES; } \
    static inline int2 qor_size_##F##_d(qor_desc d) { return (int2)(qor_width_##F##_d(d), d.height); } \
    static inline int qor_width_##F(__global const uchar* img) { return qor_width_##F##_d(qor_load_desc(img)); } \
    static inline int2 qor_size_##F(__global const uchar* img) { return qor_size_##F##_d(qor_load_desc(img)); } \
    static inline T qor__fetch_##F(qor_desc d, int2 size, int sampler, int i, int j) {               \
        if (qor__address(sampler, size, &i, &j)) return (T)(0);                                     \
        return qor__load_##F(qor__row_d(d, j) + (size_t)i * BYTES);                                 \
    }                                                                                               \
    static inline T qor_readi_##F##_d(qor_desc d, int sampler, int2 c) {                            \
        return qor__fetch_##F(d, qor_size_##F##_d(d), sampler, c.x, c.y);                          \
    }                                                                                               \
    static inline T qor_readi_##F(__global const uchar* img, int sampler, int2 c) {                 \
        return qor_readi_##F##_d(qor_load_desc(img), sampler, c);                                   \
    }                                                                                               \
    static inline void qor_write_##F(__global uchar* img, int2 c, T v) {                            \
        const qor_desc d = qor_load_desc(img);                                                      \
        if (c.x >= 0 && c.y >= 0 && c.x < qor_width_##F##_d(d) && c.y < d.height)                   \
            qor__store_##F((__global uchar*)qor__row_d(d, c.y) + (size_t)c.x * BYTES, v);          \
    }                                                                                               \
    static inline T qor__nearest_##F(qor_desc d, int sampler, float2 c) {                           \
        const int2 size = qor_size_##F##_d(d);                                                      \
        return qor__fetch_##F(d, size, sampler, qor__nearest_index(c.x, size.x, sampler),           \
                              qor__nearest_index(c.y, size.y, sampler));                            \
    }                                                                                               \
    static inline T qor_read_##F(__global const uchar* img, int sampler, float2 c) {                \
        return qor_read_##F##_d(qor_load_desc(img), sampler, c);                                    \
    }

// Integer formats: nearest only.
#define QOR__INTEGER_FORMAT(F, T, BYTES)                                                            \
    static inline T qor_read_##F##_d(qor_desc d, int sampler, float2 c);                            \
    QOR__FORMAT(F, T, BYTES)                                                                        \
    static inline T qor_read_##F##_d(qor_desc d, int sampler, float2 c) {                           \
        return qor__nearest_##F(d, sampler, c);                                                     \
    }

// Normalised formats (CH channels): nearest or linear. Where the indices come clamped, the
// four texels are read from two rows without further addressing, each channel as plain floats.
#define QOR__FILTERED_FORMAT(F, T, BYTES, CH)                                                       \
    static inline T qor_read_##F##_d(qor_desc d, int sampler, float2 c);                            \
    QOR__FORMAT(F, T, BYTES)                                                                        \
    static inline float qor__blend_##F(qor__corners q, int c) {                                     \
        return q.w00 * qor__channel_##F(q.p00, c) + q.w10 * qor__channel_##F(q.p10, c) +            \
               q.w01 * qor__channel_##F(q.p01, c) + q.w11 * qor__channel_##F(q.p11, c);             \
    }                                                                                               \
    static inline T qor_read_##F##_d(qor_desc d, int sampler, float2 c) {                           \
        if ((sampler & QOR_LINEAR) == 0) return qor__nearest_##F(d, sampler, c);                    \
        const int width = qor_width_##F##_d(d);                                                     \
        float a, b;                                                                                 \
        int i1, j1;                                                                                 \
        const int i0 = qor__linear_index(c.x, width, sampler, &a, &i1);                             \
        const int j0 = qor__linear_index(c.y, d.height, sampler, &b, &j1);                          \
        const float w00 = (1.0f - a) * (1.0f - b), w10 = a * (1.0f - b);                            \
        const float w01 = (1.0f - a) * b, w11 = a * b;                                              \
        if (qor__linear_clamps(sampler)) {                                                          \
            __global const uchar* row0 = qor__row_d(d, j0);                                         \
            __global const uchar* row1 = qor__row_d(d, j1);                                         \
            const qor__corners q = {row0 + (size_t)i0 * BYTES, row0 + (size_t)i1 * BYTES,           \
                                    row1 + (size_t)i0 * BYTES, row1 + (size_t)i1 * BYTES,           \
                                    w00, w10, w01, w11};                                            \
            return QOR__VALUE##CH(qor__blend_##F, q);                                               \
        }                                                                                           \
        const int2 size = (int2)(width, d.height);                                                  \
        const T t00 = qor__fetch_##F(d, size, sampler, i0, j0);                                     \
        const T t10 = qor__fetch_##F(d, size, sampler, i1, j0);                                     \
        const T t01 = qor__fetch_##F(d, size, sampler, i0, j1);                                     \
        const T t11 = qor__fetch_##F(d, size, sampler, i1, j1);                                     \
        return w00 * t00 + w10 * t10 + w01 * t01 + w11 * t11;                                       \
    }

QOR__INTEGER_FORMAT(r_u8, uint, 1)
QOR__INTEGER_FORMAT(r_u32, uint, 4)
QOR__FILTERED_FORMAT(r_un8, float, 1, 1)
QOR__FILTERED_FORMAT(r_sn16, float, 2, 1)
QOR__INTEGER_FORMAT(rg_u8, uint2, 2)
QOR__FILTERED_FORMAT(rg_un8, float2, 2, 2)
QOR__FILTERED_FORMAT(rg_sn16, float2, 4, 2)
QOR__INTEGER_FORMAT(rgba_u8, uint4, 4)
QOR__FILTERED_FORMAT(rgba_un8, float4, 4, 4)
QOR__INTEGER_FORMAT(bgra_u8, uint4, 4)
QOR__FILTERED_FORMAT(bgra_un8, float4, 4, 4)

// ---- media built-ins ----

#ifdef cl_tovek_media_ops2
#define cl_tovek_media_ops 1
#define QOR__OVL __attribute__((overloadable))

// Sum over the four bytes of |a - b|, skipping the bytes where b is 0 when masked.
#define QOR__BYTE_SAD(N, UN)                                                                        \
    static inline UN qor__byte_sad##N(UN a, UN b, bool masked) {                                    \
        UN sum = (UN)(0);                                                                           \
        for (uint k = 0; k < 32; k += 8) {                                                          \
            const UN x = (a >> k) & 0xFFu, y = (b >> k) & 0xFFu;                                    \
            const UN d = abs_diff(x, y);                                                            \
            sum += masked ? select(d, (UN)(0), y == 0) : d;                                         \
        }                                                                                           \
        return sum;                                                                                 \
    }

#define QOR__MEDIA(N, UN, FN, IN, UL)                                                               \
    QOR__BYTE_SAD(N, UN)                                                                            \
    static inline FN QOR__OVL tovek_unpack0(UN w) { return convert_##FN(w & 0xFFu); }                \
    static inline FN QOR__OVL tovek_unpack1(UN w) { return convert_##FN((w >> 8) & 0xFFu); }         \
    static inline FN QOR__OVL tovek_unpack2(UN w) { return convert_##FN((w >> 16) & 0xFFu); }        \
    static inline FN QOR__OVL tovek_unpack3(UN w) { return convert_##FN(w >> 24); }                  \
    static inline UN QOR__OVL tovek_bitalign(UN a, UN b, UN c) {                                     \
        return convert_##UN(upsample(a, b) >> convert_##UL(c & 31u));                               \
    }                                                                                               \
    static inline UN QOR__OVL tovek_bytealign(UN a, UN b, UN c) {                                    \
        return convert_##UN(upsample(a, b) >> convert_##UL((c & 3u) * 8u));                         \
    }                                                                                               \
    static inline UN QOR__OVL tovek_lerp(UN a, UN b, UN c) {                                         \
        UN r = (UN)(0);                                                                             \
        for (uint k = 0; k < 32; k += 8)                                                            \
            r |= ((((a >> k) & 0xFFu) + ((b >> k) & 0xFFu) + ((c >> k) & 1u)) >> 1) << k;           \
        return r;                                                                                   \
    }                                                                                               \
    static inline UN QOR__OVL tovek_sad(UN a, UN b, UN c) { return qor__byte_sad##N(a, b, false) + c; } \
    static inline UN QOR__OVL tovek_sadhi(UN a, UN b, UN c) {                                        \
        return (qor__byte_sad##N(a, b, false) << 16) + c;                                           \
    }                                                                                               \
    static inline UN QOR__OVL tovek_msad(UN a, UN b, UN c) { return qor__byte_sad##N(a, b, true) + c; } \
    static inline UL qor__qsad##N(UL a, UN b, UL c, bool masked) {                                   \
        UL r = (UL)(0);                                                                             \
        for (uint k = 0; k < 4; ++k) {                                                              \
            const UL lane = (c >> (16 * k)) & 0xFFFFul;                                             \
            const UL sad = convert_##UL(qor__byte_sad##N(convert_##UN(a >> (8 * k)), b, masked));   \
            r |= min(lane + sad, (UL)(0xFFFFul)) << (16 * k);                                       \
        }                                                                                           \
        return r;                                                                                   \
    }                                                                                               \
    static inline UL QOR__OVL tovek_qsad(UL a, UN b, UL c) { return qor__qsad##N(a, b, c, false); }  \
    static inline UL QOR__OVL tovek_mqsad(UL a, UN b, UL c) { return qor__qsad##N(a, b, c, true); }  \
    static inline UN QOR__OVL tovek_min3(UN a, UN b, UN c) { return min(min(a, b), c); }             \
    static inline UN QOR__OVL tovek_max3(UN a, UN b, UN c) { return max(max(a, b), c); }             \
    static inline UN QOR__OVL tovek_median3(UN a, UN b, UN c) { return max(min(a, b), min(max(a, b), c)); } \
    static inline IN QOR__OVL tovek_min3(IN a, IN b, IN c) { return min(min(a, b), c); }             \
    static inline IN QOR__OVL tovek_max3(IN a, IN b, IN c) { return max(max(a, b), c); }             \
    static inline IN QOR__OVL tovek_median3(IN a, IN b, IN c) { return max(min(a, b), min(max(a, b), c)); } \
    static inline FN QOR__OVL tovek_min3(FN a, FN b, FN c) { return fmin(fmin(a, b), c); }           \
    static inline FN QOR__OVL tovek_max3(FN a, FN b, FN c) { return fmax(fmax(a, b), c); }           \
    static inline FN QOR__OVL tovek_median3(FN a, FN b, FN c) { return fmax(fmin(a, b), fmin(fmax(a, b), c)); }

QOR__MEDIA(1, uint, float, int, ulong)
QOR__MEDIA(2, uint2, float2, int2, ulong2)
QOR__MEDIA(3, uint3, float3, int3, ulong3)
QOR__MEDIA(4, uint4, float4, int4, ulong4)
QOR__MEDIA(8, uint8, float8, int8, ulong8)
QOR__MEDIA(16, uint16, float16, int16, ulong16)

static inline uint tovek_pack(float4 v) {
    const uint4 b = convert_uint4(convert_uchar4_sat(v));
    return b.x | (b.y << 8) | (b.z << 16) | (b.w << 24);
}

static inline uint tovek_sad4(uint4 a, uint4 b, uint c) {
    const uint4 s = qor__byte_sad4(a, b, false);
    return s.x + s.y + s.z + s.w + c;
}

#undef QOR__OVL
#endif
