// One field of an interlaced plane: field row y is plane row 2y + top0bot1.
// One 32-bit word of a row per work item; src is read as R/UnsignedInt32 and
// has at least two rows.
//
// A group wholly inside the field uses its ids as they are; an edge group
// clamps them onto the field's last word and row, whose words its work items
// past the edge write again with the same values.
__kernel __attribute__((reqd_work_group_size(256, 1, 1)))
void SubfieldsSplitter(__global const uchar* restrict src, __global uint* restrict dst, int dstPitchWords,
                       int top0bot1) {
    const int width = qor_width_r_u32(src);
    const int rows = qor_height(src) / 2;
    const bool inside = (get_group_id(0) + 1) * get_local_size(0) <= width &&
                        (get_group_id(1) + 1) * get_local_size(1) <= rows;
    const int x = inside ? (int)get_global_id(0) : min((int)get_global_id(0), width - 1);
    const int y = inside ? (int)get_global_id(1) : min((int)get_global_id(1), rows - 1);
    dst[y * dstPitchWords + x] = ((__global const uint*)qor_row(src, 2 * y + top0bot1))[x];
}
