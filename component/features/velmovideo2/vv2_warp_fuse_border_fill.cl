// Border fill of stabilisation output: pixels outside the valid rectangle
// [left, right) x [top, bottom) of src take the nearest pixel inside it; the
// rest is copied. Y as R/UnsignedInt8Norm, UV as RG/UnsignedInt8Norm (the
// rectangle in chroma samples); a normalised read written back is the same
// byte, so the bytes are copied. One work item per destination pixel.
//
// WarpFuseBorderFillBicubicYLDS: the luma plane moved by (dx, dy) pixels with
// Catmull-Rom bicubic interpolation, edge pixels repeated outside; each 16x16
// work group reads its 19x19 source pixels into local memory once.
//
// In the border fills a group wholly inside dst uses its ids as they are; an
// edge group clamps them onto the last column and row, whose pixels its work
// items past the edge write again with the same values.

// The work item's destination column (*x) and row (*y) of a plane width x height.
static inline void vv2_pixel(int width, int height, int* x, int* y) {
    const bool inside = (get_group_id(0) + 1) * get_local_size(0) <= width &&
                        (get_group_id(1) + 1) * get_local_size(1) <= height;
    *x = inside ? (int)get_global_id(0) : min((int)get_global_id(0), width - 1);
    *y = inside ? (int)get_global_id(1) : min((int)get_global_id(1), height - 1);
}

static inline void vv2_border_fill(__global const uchar* src, __global uchar* dst, int left, int top, int right,
                                   int bottom, int pixelBytes) {
    const qor_desc s = qor_load_desc(src), d = qor_load_desc(dst);
    int x, y;
    vv2_pixel((d.row_bytes + pixelBytes - 1) / pixelBytes, d.height, &x, &y);
    const int sx = clamp(clamp(x, left, right - 1), 0, (s.row_bytes + pixelBytes - 1) / pixelBytes - 1);
    const int sy = clamp(clamp(y, top, bottom - 1), 0, s.height - 1);
    __global const uchar* from = s.rows + (size_t)sy * s.pitch + sx * pixelBytes;
    __global uchar* to = (__global uchar*)d.rows + (size_t)y * d.pitch + x * pixelBytes;
    for (int c = 0; c < pixelBytes; ++c) to[c] = from[c];
}

__kernel void WarpFuseBorderFillYNormalized(__global const uchar* src, __global uchar* dst, int left, int top,
                                            int right, int bottom) {
    vv2_border_fill(src, dst, left, top, right, bottom, 1);
}

__kernel void WarpFuseBorderFillUVNormalized(__global const uchar* src, __global uchar* dst, int left, int top,
                                             int right, int bottom) {
    vv2_border_fill(src, dst, left, top, right, bottom, 2);
}

#define VV2_GROUP 16
#define VV2_TILE (VV2_GROUP + 3)

// v rounded to nearest even and saturated to a byte, NaN as 0: convert_uchar_sat_rte, inlined.
static inline uchar vv2_to_byte(float v) { return (uchar)fmin(fmax(rint(v), 0.0f), 255.0f); }

// Catmull-Rom weight k (0..3) of the tap at offset k - 1 for the fraction t.
static inline float vv2_cubic_weight(float t, int k) {
    const float t2 = t * t, t3 = t2 * t;
    return k == 0 ? -0.5f * t3 + t2 - 0.5f * t
         : k == 1 ? 1.5f * t3 - 2.5f * t2 + 1.0f
         : k == 2 ? -1.5f * t3 + 2.0f * t2 + 0.5f * t
                  : 0.5f * t3 - 0.5f * t2;
}

// Row j of the tile from column i, its four taps weighted by t's weights.
static inline float vv2_tile_row(__local const float* tile, int i, int j, float t) {
    __local const float* p = tile + j * VV2_TILE + i;
    float sum = 0.0f;
    sum += vv2_cubic_weight(t, 0) * p[0];
    sum += vv2_cubic_weight(t, 1) * p[1];
    sum += vv2_cubic_weight(t, 2) * p[2];
    sum += vv2_cubic_weight(t, 3) * p[3];
    return sum;
}

__kernel __attribute__((reqd_work_group_size(VV2_GROUP, VV2_GROUP, 1))) void WarpFuseBorderFillBicubicYLDS(
    __global const uchar* src, __global uchar* dst, float dx, float dy) {
    __local float tile[VV2_TILE * VV2_TILE];
    const qor_desc s = qor_load_desc(src), d = qor_load_desc(dst);
    const float shiftX = qor_floor(dx), shiftY = qor_floor(dy);
    const float fracX = dx - shiftX, fracY = dy - shiftY;
    const int originX = (int)get_group_id(0) * VV2_GROUP + (int)shiftX - 1;
    const int originY = (int)get_group_id(1) * VV2_GROUP + (int)shiftY - 1;
    for (int k = get_local_id(1) * VV2_GROUP + get_local_id(0); k < VV2_TILE * VV2_TILE; k += VV2_GROUP * VV2_GROUP) {
        const int sx = clamp(originX + k % VV2_TILE, 0, s.row_bytes - 1);
        const int sy = clamp(originY + k / VV2_TILE, 0, s.height - 1);
        tile[k] = (float)s.rows[(size_t)sy * s.pitch + sx] / 255.0f;
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    const int x = get_global_id(0), y = get_global_id(1);
    if (x >= d.row_bytes || y >= d.height) return;
    const int lx = get_local_id(0), ly = get_local_id(1);
    float sum = 0.0f;
    sum += vv2_cubic_weight(fracY, 0) * vv2_tile_row(tile, lx, ly, fracX);
    sum += vv2_cubic_weight(fracY, 1) * vv2_tile_row(tile, lx, ly + 1, fracX);
    sum += vv2_cubic_weight(fracY, 2) * vv2_tile_row(tile, lx, ly + 2, fracX);
    sum += vv2_cubic_weight(fracY, 3) * vv2_tile_row(tile, lx, ly + 3, fracX);
    ((__global uchar*)d.rows)[(size_t)y * d.pitch + x] = vv2_to_byte(sum * 255.0f);
}
