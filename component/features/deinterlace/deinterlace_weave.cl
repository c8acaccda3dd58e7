// Interleaves two fields unchanged: curr on the output rows of parity
// 1 - isOdd, prev on the others. One 32-bit word of a field row per work
// item; both fields are read as R/UnsignedInt32, curr has width x height
// words and reads of a smaller prev are clamped to its edge.
//
// A group wholly inside the fields uses its ids as they are; an edge group
// clamps them onto the last word and row, whose words its work items past the
// edge write again with the same values.
__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void DeinterlaceWeave(__global const uchar* restrict prev, __global const uchar* restrict curr,
                      __global uint* restrict dst, int width, int height, int pitch, int isOdd) {
    const bool inside = (get_group_id(0) + 1) * get_local_size(0) <= width &&
                        (get_group_id(1) + 1) * get_local_size(1) <= height;
    const int x = inside ? (int)get_global_id(0) : min((int)get_global_id(0), width - 1);
    const int y = inside ? (int)get_global_id(1) : min((int)get_global_id(1), height - 1);
    dst[((2 * y + 1 - isOdd) * pitch) / 4 + x] = ((__global const uint*)qor_row(curr, y))[x];
    const int px = min(x, qor_width_r_u32(prev) - 1);
    const int py = min(y, qor_height(prev) - 1);
    dst[((2 * y + isOdd) * pitch) / 4 + x] = ((__global const uint*)qor_row(prev, py))[px];
}
