// One field of an interlaced plane: field row y is plane row 2y + top0bot1.
// src is read as R/UnsignedInt32 and has at least two rows. A work item copies
// the words of one field row (as many as both planes' rows hold) in a loop of
// its own; items past the last row that both planes hold return.
__kernel __attribute__((reqd_work_group_size(1, 4, 1)))
void SubfieldsSplitter(__global const uchar* restrict src, __global uint* restrict dst, int dstPitchWords,
                       int top0bot1, int dstWords, int dstRows) {
    const int y = (int)get_global_id(1);
    if (y >= qor_imin(qor_height(src) / 2, dstRows)) return;
    const int words = qor_imin(qor_width_r_u32(src), dstWords);
    __global const uint* restrict from = (__global const uint*)qor_row(src, 2 * y + top0bot1);
    __global uint* restrict to = dst + (size_t)y * dstPitchWords;
    for (int x = 0; x < words; ++x) to[x] = from[x];
}
