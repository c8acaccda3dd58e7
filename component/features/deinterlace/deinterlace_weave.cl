// Interleaves two fields unchanged: curr on the output rows of parity
// 1 - isOdd, prev on the others. Both fields are read as R/UnsignedInt32,
// curr has width x height words and reads of a smaller prev are clamped to
// its edge. A work item makes a span of WEAVE_WORDS words of a field row
// (fewer at the row's end) in loops of its own, which the compiler
// vectorises; items past the field's rows or a row's end return.
#define WEAVE_WORDS 64

__kernel __attribute__((reqd_work_group_size(16, 4, 1)))
void DeinterlaceWeave(__global const uchar* restrict prev, __global const uchar* restrict curr,
                      __global uint* restrict dst, int width, int height, int pitch, int isOdd) {
    const int y = (int)get_global_id(1);
    const int x0 = (int)get_global_id(0) * WEAVE_WORDS;
    if (y >= height || x0 >= width) return;
    const int end = min(x0 + WEAVE_WORDS, width);
    __global const uint* restrict from = (__global const uint*)qor_row(curr, y);
    __global const uint* restrict older = (__global const uint*)qor_row(prev, min(y, qor_height(prev) - 1));
    __global uint* restrict currRow = (__global uint*)((__global uchar*)dst + (size_t)(2 * y + 1 - isOdd) * pitch);
    __global uint* restrict prevRow = (__global uint*)((__global uchar*)dst + (size_t)(2 * y + isOdd) * pitch);
    // The output's rows are not rows of either field, so no iteration writes what another reads.
#pragma clang loop vectorize(assume_safety)
    for (int x = x0; x < end; ++x) currRow[x] = from[x];
    // Words past prev's row repeat its last word.
    const int prevWords = qor_width_r_u32(prev);
    const int inside = min(end, max(prevWords, x0));
#pragma clang loop vectorize(assume_safety)
    for (int x = x0; x < inside; ++x) prevRow[x] = older[x];
    const uint last = older[prevWords - 1];
    for (int x = inside; x < end; ++x) prevRow[x] = last;
}
