// Line doubling of one field: the field's rows go to the output rows of its
// parity (isOdd 1: the odd rows), each missing row is the per-byte average,
// rounded up, of the field rows around it (the edge row repeated). One 32-bit
// word of a field row per work item; src is read as R/UnsignedInt32.
__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void DeinterlaceBOB(__global const uchar* src, __global uint* dst, int width, int height, int pitch, int isOdd) {
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= height) return;
    const int neighbour = isOdd ? max(y - 1, 0) : min(y + 1, height - 1);
    const uint field = qor_readi_r_u32(src, QOR_CLAMP_TO_EDGE, (int2)(x, y));
    const uint other = qor_readi_r_u32(src, QOR_CLAMP_TO_EDGE, (int2)(x, neighbour));
    const int fieldRow = 2 * y + isOdd;
    const int missingRow = 2 * y + 1 - isOdd;
    dst[(fieldRow * pitch) / 4 + x] = field;
    dst[(missingRow * pitch) / 4 + x] = tovek_lerp(field, other, 0x01010101u);
}
