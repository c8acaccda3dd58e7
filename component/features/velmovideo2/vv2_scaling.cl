// ScalingBicubic: scales a luma plane (R/UnsignedInt8) to the size of dst,
// one work item per destination pixel. Catmull-Rom weights (a = -0.5) over the
// 4x4 source pixels around the pixel-centre position, clamped to the edge;
// rounded to nearest and saturated.
//
// A group wholly inside dst uses its ids as they are; an edge group clamps
// them onto the last column and row, whose pixels its work items past the edge
// write again with the same values.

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

// Source row j, clamped to the edge: its taps at columns i0 to i0 + 3 (clamped) weighted by t's weights.
static inline float vv2_cubic_row(qor_desc s, int i0, int j, float t) {
    __global const uchar* p = s.rows + (size_t)clamp(j, 0, s.height - 1) * s.pitch;
    const int last = s.row_bytes - 1;
    float sum = 0.0f;
    sum += vv2_cubic_weight(t, 0) * (float)p[clamp(i0, 0, last)];
    sum += vv2_cubic_weight(t, 1) * (float)p[clamp(i0 + 1, 0, last)];
    sum += vv2_cubic_weight(t, 2) * (float)p[clamp(i0 + 2, 0, last)];
    sum += vv2_cubic_weight(t, 3) * (float)p[clamp(i0 + 3, 0, last)];
    return sum;
}

__kernel void ScalingBicubic(__global const uchar* src, __global uchar* dst) {
    const qor_desc s = qor_load_desc(src), d = qor_load_desc(dst);
    const bool inside = (get_group_id(0) + 1) * get_local_size(0) <= d.row_bytes &&
                        (get_group_id(1) + 1) * get_local_size(1) <= d.height;
    const int x = inside ? (int)get_global_id(0) : min((int)get_global_id(0), d.row_bytes - 1);
    const int y = inside ? (int)get_global_id(1) : min((int)get_global_id(1), d.height - 1);
    const float sx = ((float)x + 0.5f) * (float)s.row_bytes / (float)d.row_bytes - 0.5f;
    const float sy = ((float)y + 0.5f) * (float)s.height / (float)d.height - 0.5f;
    const float bx = qor_floor(sx), by = qor_floor(sy);
    const int i0 = (int)bx - 1, j0 = (int)by - 1;
    const float tx = sx - bx, ty = sy - by;
    float sum = 0.0f;
    sum += vv2_cubic_weight(ty, 0) * vv2_cubic_row(s, i0, j0, tx);
    sum += vv2_cubic_weight(ty, 1) * vv2_cubic_row(s, i0, j0 + 1, tx);
    sum += vv2_cubic_weight(ty, 2) * vv2_cubic_row(s, i0, j0 + 2, tx);
    sum += vv2_cubic_weight(ty, 3) * vv2_cubic_row(s, i0, j0 + 3, tx);
    ((__global uchar*)d.rows)[(size_t)y * d.pitch + x] = vv2_to_byte(sum);
}
