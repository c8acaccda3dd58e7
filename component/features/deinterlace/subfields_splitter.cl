// One field of one or two interlaced planes in one launch: field row y of a
// plane is its row 2y + top0bot1. Each src is read as R/UnsignedInt32 and has
// at least two rows. Work-item rows 0 .. rows0 - 1 copy plane 0's field rows,
// the next rows1 rows plane 1's (rowsN: the rows that both planes N hold). A
// work item copies the words of one field row (as many as both planes' rows
// hold) in a loop of its own; items past the last row return.
__kernel __attribute__((reqd_work_group_size(1, 4, 1)))
void SubfieldsSplitter(__global const uchar* restrict src0, __global uint* restrict dst0, int dstPitchWords0,
                       int dstWords0, int dstRows0, __global const uchar* restrict src1,
                       __global uint* restrict dst1, int dstPitchWords1, int dstWords1, int dstRows1,
                       int top0bot1) {
    const int rows0 = qor_imin(qor_height(src0) / 2, dstRows0);
    const bool first = (int)get_global_id(1) < rows0;
    const int y = (int)get_global_id(1) - (first ? 0 : rows0);
    __global const uchar* const src = first ? src0 : src1;
    if (y >= qor_imin(qor_height(src) / 2, first ? dstRows0 : dstRows1)) return;
    const int words = qor_imin(qor_width_r_u32(src), first ? dstWords0 : dstWords1);
    __global const uint* restrict from = (__global const uint*)qor_row(src, 2 * y + top0bot1);
    __global uint* restrict to = (first ? dst0 : dst1) + (size_t)y * (first ? dstPitchWords0 : dstPitchWords1);
    for (int x = 0; x < words; ++x) to[x] = from[x];
}
