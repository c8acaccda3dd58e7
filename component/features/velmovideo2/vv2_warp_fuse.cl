// Warp-and-fuse of stabilisation: the reference plane moved by (dx, dy)
// pixels (bilinear), blended into the current plane:
//   dst = (1 - weight) * cur + weight * warped(ref)
// Planes are read and written as UnsignedInt8Norm (Y: R, UV: RG, whose
// displacement is in chroma samples). Where the moved position falls outside
// the reference, Black reads black (Y 0, UV 128), Edge the nearest edge
// pixel, Mirror the picture mirrored at its edge (edge pixel repeated).
// One work item per destination pixel.

#define VV2_BLACK 0
#define VV2_EDGE 1
#define VV2_MIRROR 2

// The index along an axis of n that mode reads for i; -1 for black.
static int vv2_address(int i, int n, int mode) {
    if (i >= 0 && i < n) return i;
    if (mode == VV2_BLACK) return -1;
    if (mode == VV2_MIRROR) i = i < 0 ? -i - 1 : 2 * n - 1 - i;
    return clamp(i, 0, n - 1);
}

#define VV2_WARP_FORMAT(F, T, BLACK)                                                                       \
    static T vv2_texel_##F(__global const uchar* img, int2 size, int x, int y, int mode) {                 \
        const int ax = vv2_address(x, size.x, mode), ay = vv2_address(y, size.y, mode);                    \
        if (ax < 0 || ay < 0) return (T)(BLACK);                                                           \
        return qor_readi_##F(img, QOR_CLAMP_TO_EDGE, (int2)(ax, ay));                                      \
    }                                                                                                      \
    static T vv2_bilinear_##F(__global const uchar* img, float2 p, int mode) {                             \
        const int2 size = qor_size_##F(img);                                                               \
        const float2 base = floor(p);                                                                      \
        const float2 f = p - base;                                                                         \
        const int x = (int)base.x, y = (int)base.y;                                                        \
        const T top = (1.0f - f.x) * vv2_texel_##F(img, size, x, y, mode) +                               \
                      f.x * vv2_texel_##F(img, size, x + 1, y, mode);                                      \
        const T bottom = (1.0f - f.x) * vv2_texel_##F(img, size, x, y + 1, mode) +                         \
                         f.x * vv2_texel_##F(img, size, x + 1, y + 1, mode);                               \
        return (1.0f - f.y) * top + f.y * bottom;                                                          \
    }                                                                                                      \
    static void vv2_warp_fuse_##F(__global const uchar* cur, __global const uchar* ref, __global uchar* dst, \
                                  float dx, float dy, float weight, int mode) {                            \
        const int2 d = (int2)(get_global_id(0), get_global_id(1));                                         \
        if (d.x >= qor_width_##F(dst) || d.y >= qor_height(dst)) return;                                   \
        const T warped = vv2_bilinear_##F(ref, convert_float2(d) + (float2)(dx, dy), mode);                \
        const T current = qor_readi_##F(cur, QOR_CLAMP_TO_EDGE, d);                                        \
        qor_write_##F(dst, d, (1.0f - weight) * current + weight * warped);                                \
    }

VV2_WARP_FORMAT(r_un8, float, 0.0f)
VV2_WARP_FORMAT(rg_un8, float2, 128.0f / 255.0f)

#define VV2_WARP_FUSE_KERNEL(NAME, F, MODE)                                                                 \
    __kernel void NAME(__global const uchar* cur, __global const uchar* ref, __global uchar* dst, float dx,  \
                       float dy, float weight) {                                                            \
        vv2_warp_fuse_##F(cur, ref, dst, dx, dy, weight, MODE);                                             \
    }

VV2_WARP_FUSE_KERNEL(WarpFuseYNormalizedBlack, r_un8, VV2_BLACK)
VV2_WARP_FUSE_KERNEL(WarpFuseUVNormalizedBlack, rg_un8, VV2_BLACK)
VV2_WARP_FUSE_KERNEL(WarpFuseYNormalizedEdge, r_un8, VV2_EDGE)
VV2_WARP_FUSE_KERNEL(WarpFuseUVNormalizedEdge, rg_un8, VV2_EDGE)
VV2_WARP_FUSE_KERNEL(WarpFuseYNormalizedMirror, r_un8, VV2_MIRROR)
VV2_WARP_FUSE_KERNEL(WarpFuseUVNormalizedMirror, rg_un8, VV2_MIRROR)
