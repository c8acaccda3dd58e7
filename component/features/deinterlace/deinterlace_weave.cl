// Interleaves two fields unchanged: curr on the output rows of parity
// 1 - isOdd, prev on the others. One 32-bit word of a field row per work
// item; both fields are read as R/UnsignedInt32.
__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void DeinterlaceWeave(__global const uchar* prev, __global const uchar* curr, __global uint* dst, int width,
                      int height, int pitch, int isOdd) {
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= height) return;
    const int2 c = (int2)(x, y);
    dst[((2 * y + 1 - isOdd) * pitch) / 4 + x] = qor_readi_r_u32(curr, QOR_CLAMP_TO_EDGE, c);
    dst[((2 * y + isOdd) * pitch) / 4 + x] = qor_readi_r_u32(prev, QOR_CLAMP_TO_EDGE, c);
}
