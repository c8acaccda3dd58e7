// Line doubling of one field: the field's rows go to the output rows of its
// parity (isOdd 1: the odd rows), each missing row is the per-byte average,
// rounded up, of the field rows around it (the edge row repeated). src is read
// as R/UnsignedInt32. A work item makes a span of BOB_WORDS words of a field
// row (fewer at the row's end) in a loop of its own, which the compiler
// vectorises; items past the field's rows or a row's end return.
#define BOB_WORDS 64

__kernel __attribute__((reqd_work_group_size(16, 4, 1)))
void DeinterlaceBOB(__global const uchar* restrict src, __global uint* restrict dst, int width, int height, int pitch,
                    int isOdd) {
    const int y = (int)get_global_id(1);
    const int x0 = (int)get_global_id(0) * BOB_WORDS;
    if (y >= height || x0 >= width) return;
    const int end = min(x0 + BOB_WORDS, width);
    const int neighbour = isOdd ? max(y - 1, 0) : min(y + 1, height - 1);
    __global const uint* restrict field = (__global const uint*)qor_row(src, y);
    __global const uint* restrict other = (__global const uint*)qor_row(src, neighbour);
    __global uint* restrict own = (__global uint*)((__global uchar*)dst + (size_t)(2 * y + isOdd) * pitch);
    __global uint* restrict missing = (__global uint*)((__global uchar*)dst + (size_t)(2 * y + 1 - isOdd) * pitch);
    // The output's two rows are not rows of src, so no iteration writes what another reads.
#pragma clang loop vectorize(assume_safety)
    for (int x = x0; x < end; ++x) {
        const uint f = field[x], o = other[x];
        own[x] = f;
        // (a + b + 1) >> 1 in each byte: a | b less half of a ^ b, which borrows across no byte.
        missing[x] = (f | o) - (((f ^ o) >> 1) & 0x7F7F7F7Fu);
    }
}
