// Line doubling of one field: the field's rows go to the output rows of its
// parity (isOdd 1: the odd rows), each missing row is the per-byte average,
// rounded up, of the field rows around it (the edge row repeated). One 32-bit
// word of a field row per work item; src is read as R/UnsignedInt32.
//
// A group wholly inside the field uses its ids as they are; an edge group
// clamps them onto the field's last word and row, whose words its work items
// past the edge write again with the same values.
__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void DeinterlaceBOB(__global const uchar* restrict src, __global uint* restrict dst, int width, int height, int pitch,
                    int isOdd) {
    const bool inside = (get_group_id(0) + 1) * get_local_size(0) <= width &&
                        (get_group_id(1) + 1) * get_local_size(1) <= height;
    const int x = min((int)get_global_id(0), inside ? INT_MAX : width - 1);
    const int y = min((int)get_global_id(1), inside ? INT_MAX : height - 1);
    const int neighbour = isOdd ? max(y - 1, 0) : min(y + 1, height - 1);
    const uint field = ((__global const uint*)qor_row(src, y))[x];
    const uint other = ((__global const uint*)qor_row(src, neighbour))[x];
    dst[((2 * y + isOdd) * pitch) / 4 + x] = field;
    // (a + b + 1) >> 1 in each byte: a | b less half of a ^ b, which borrows across no byte.
    dst[((2 * y + 1 - isOdd) * pitch) / 4 + x] = (field | other) - (((field ^ other) >> 1) & 0x7F7F7F7Fu);
}
