// One field of an interlaced plane: field row y is plane row 2y + top0bot1.
// One 32-bit word of a row per work item; src is read as R/UnsignedInt32.
__kernel __attribute__((reqd_work_group_size(256, 1, 1)))
void SubfieldsSplitter(__global const uchar* src, __global uint* dst, int dstPitchWords, int top0bot1) {
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= qor_width_r_u32(src) || y >= qor_height(src) / 2) return;
    dst[y * dstPitchWords + x] = qor_readi_r_u32(src, QOR_CLAMP_TO_EDGE, (int2)(x, 2 * y + top0bot1));
}
