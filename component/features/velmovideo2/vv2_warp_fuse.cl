// Warp-and-fuse of stabilisation: the reference plane moved by (dx, dy)
// pixels (bilinear), blended into the current plane:
//   dst = (1 - weight) * cur + weight * warped(ref)
// Planes are read and written as UnsignedInt8Norm (Y: R, UV: RG, whose
// displacement is in chroma samples; each channel on its own). Where the moved
// position falls outside the reference, Black reads black (Y 0, UV 128), Edge
// the nearest edge pixel, Mirror the picture mirrored at its edge (edge pixel
// repeated). The current plane is read clamped to its edge.
//
// One work item per destination pixel. A group wholly inside dst uses its ids
// as they are; an edge group clamps them onto the last column and row, whose
// pixels its work items past the edge write again with the same values.

#define VV2_BLACK 0
#define VV2_EDGE 1
#define VV2_MIRROR 2

// The index along an axis of n that mode reads for i; -1 for black.
static inline int vv2_address(int i, int n, int mode) {
    if (i >= 0 && i < n) return i;
    if (mode == VV2_BLACK) return -1;
    if (mode == VV2_MIRROR) i = i < 0 ? -i - 1 : 2 * n - 1 - i;
    return clamp(i, 0, n - 1);
}

#define VV2_UNORM(c) ((float)(c) / 255.0f)
#define VV2_UNORM4(c) VV2_UNORM(c), VV2_UNORM(c + 1), VV2_UNORM(c + 2), VV2_UNORM(c + 3)
#define VV2_UNORM16(c) VV2_UNORM4(c), VV2_UNORM4(c + 4), VV2_UNORM4(c + 8), VV2_UNORM4(c + 12)
#define VV2_UNORM64(c) VV2_UNORM16(c), VV2_UNORM16(c + 16), VV2_UNORM16(c + 32), VV2_UNORM16(c + 48)
// b / 255.0f for each byte b, instead of a division per read.
__constant float vv2_unorm[256] = {VV2_UNORM64(0), VV2_UNORM64(64), VV2_UNORM64(128), VV2_UNORM64(192)};

// v rounded to nearest even and saturated to a byte, NaN as 0: convert_uchar_sat_rte, inlined.
static inline uchar vv2_to_byte(float v) { return (uchar)fmin(fmax(rint(v), 0.0f), 255.0f); }

// Pixels in a row of d.
static inline int vv2_width(qor_desc d, int pixelBytes) { return (d.row_bytes + pixelBytes - 1) / pixelBytes; }

// Channel c of the reference texel (x, y) of a plane of pixelBytes-byte pixels, black outside.
static inline float vv2_texel(qor_desc d, int pixelBytes, int c, int x, int y, int mode, float black) {
    const int ax = vv2_address(x, vv2_width(d, pixelBytes), mode), ay = vv2_address(y, d.height, mode);
    if (ax < 0 || ay < 0) return black;
    return vv2_unorm[d.rows[(size_t)ay * d.pitch + ax * pixelBytes + c]];
}

// Channel c of the blended pixel (x, y).
static inline uchar vv2_fused(qor_desc cur, qor_desc ref, int pixelBytes, int c, int x, int y, float dx, float dy,
                              float weight, int mode, float black) {
    const float px = (float)x + dx, py = (float)y + dy;
    const float bx = qor_floor(px), by = qor_floor(py);
    const float fx = px - bx, fy = py - by;
    const int ix = (int)bx, iy = (int)by;
    float t00, t10, t01, t11;
    if (ix >= 0 && iy >= 0 && ix < vv2_width(ref, pixelBytes) - 1 && iy < ref.height - 1) {
        __global const uchar* p = ref.rows + (size_t)iy * ref.pitch + ix * pixelBytes + c;
        t00 = vv2_unorm[p[0]];
        t10 = vv2_unorm[p[pixelBytes]];
        t01 = vv2_unorm[p[ref.pitch]];
        t11 = vv2_unorm[p[ref.pitch + pixelBytes]];
    } else {
        t00 = vv2_texel(ref, pixelBytes, c, ix, iy, mode, black);
        t10 = vv2_texel(ref, pixelBytes, c, ix + 1, iy, mode, black);
        t01 = vv2_texel(ref, pixelBytes, c, ix, iy + 1, mode, black);
        t11 = vv2_texel(ref, pixelBytes, c, ix + 1, iy + 1, mode, black);
    }
    const float top = (1.0f - fx) * t00 + fx * t10;
    const float bottom = (1.0f - fx) * t01 + fx * t11;
    const float warped = (1.0f - fy) * top + fy * bottom;
    const int cx = min(x, vv2_width(cur, pixelBytes) - 1), cy = min(y, cur.height - 1);
    const float current = vv2_unorm[cur.rows[(size_t)cy * cur.pitch + cx * pixelBytes + c]];
    return vv2_to_byte(((1.0f - weight) * current + weight * warped) * 255.0f);
}

static inline void vv2_warp_fuse(__global const uchar* cur, __global const uchar* ref, __global uchar* dst, float dx,
                                 float dy, float weight, int mode, int pixelBytes, float black) {
    const qor_desc out = qor_load_desc(dst);
    const int width = vv2_width(out, pixelBytes);
    const bool inside = (get_group_id(0) + 1) * get_local_size(0) <= width &&
                        (get_group_id(1) + 1) * get_local_size(1) <= out.height;
    const int x = inside ? (int)get_global_id(0) : min((int)get_global_id(0), width - 1);
    const int y = inside ? (int)get_global_id(1) : min((int)get_global_id(1), out.height - 1);
    const qor_desc curDesc = qor_load_desc(cur), refDesc = qor_load_desc(ref);
    __global uchar* p = (__global uchar*)out.rows + (size_t)y * out.pitch + x * pixelBytes;
    for (int c = 0; c < pixelBytes; ++c)
        p[c] = vv2_fused(curDesc, refDesc, pixelBytes, c, x, y, dx, dy, weight, mode, black);
}

#define VV2_WARP_FUSE_KERNEL(NAME, PIXEL_BYTES, BLACK, MODE)                                                 \
    __kernel void NAME(__global const uchar* cur, __global const uchar* ref, __global uchar* dst, float dx,  \
                       float dy, float weight) {                                                            \
        vv2_warp_fuse(cur, ref, dst, dx, dy, weight, MODE, PIXEL_BYTES, BLACK);                             \
    }

VV2_WARP_FUSE_KERNEL(WarpFuseYNormalizedBlack, 1, 0.0f, VV2_BLACK)
VV2_WARP_FUSE_KERNEL(WarpFuseUVNormalizedBlack, 2, 128.0f / 255.0f, VV2_BLACK)
VV2_WARP_FUSE_KERNEL(WarpFuseYNormalizedEdge, 1, 0.0f, VV2_EDGE)
VV2_WARP_FUSE_KERNEL(WarpFuseUVNormalizedEdge, 2, 128.0f / 255.0f, VV2_EDGE)
VV2_WARP_FUSE_KERNEL(WarpFuseYNormalizedMirror, 1, 0.0f, VV2_MIRROR)
VV2_WARP_FUSE_KERNEL(WarpFuseUVNormalizedMirror, 2, 128.0f / 255.0f, VV2_MIRROR)
