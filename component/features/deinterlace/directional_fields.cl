// The directional deinterlacer's pull-down detection and chroma kernels over
// directional_math.cl.h and directional_chroma_span.cl. Their program holds
// no angle search, so building it is quick.

// Sum over columns x0 .. x0 + n - 1 of row y of |b - a| (rows clamped,
// columns outside a plane 0).
DIR_FN int dir_row_sad(DirPlane a, DirPlane b, int x0, int n, int y) {
    int s = 0;
    if (a.height > 0 && b.height > 0 && x0 + n <= a.width && x0 + n <= b.width) {
        __global const uchar* pa = a.rows + (size_t)dir_row(a, y) * a.pitch + x0;
        __global const uchar* pb = b.rows + (size_t)dir_row(b, y) * b.pitch + x0;
        for (int c = 0; c < n; ++c) s += dir_abs(pb[c] - pa[c]);
    } else {
        for (int c = 0; c < n; ++c) s += dir_abs(dir_at(b, x0, c, y) - dir_at(a, x0, c, y));
    }
    return s;
}

// Each work item sums a block of DIR_PD_BYTES bytes (the words that start
// inside the field) by DIR_PD_ROWS rows, even and odd rows apart (the odd row
// of the last pair of a field of odd height repeats its last row), and adds
// both sums >> 9 to word 4 top0bot1 + 1.
__kernel __attribute__((reqd_work_group_size(1, 1, 1)))
void PullDownDetect(__global int* record, __global const uchar* currImg, __global const uchar* next2Img,
                    int top0bot1) {
    const DirPlane curr = dir_plane(currImg);
    const DirPlane next2 = dir_plane(next2Img);
    const int x0 = (int)get_global_id(0) * DIR_PD_BYTES;
    const int y0 = (int)get_global_id(1) * DIR_PD_ROWS;
    const int n = min(DIR_PD_BYTES, (curr.width + 3) / 4 * 4 - x0);
    int even = 0, odd = 0;
    for (int r = y0; r < min(y0 + DIR_PD_ROWS, curr.height); r += 2) {
        even += dir_row_sad(curr, next2, x0, n, r);
        odd += dir_row_sad(curr, next2, x0, n, r + 1);
    }
    atomic_add(&record[4 * top0bot1 + 1], (even >> 9) + (odd >> 9));
}

// Bytes x0 .. x0 + DIR_SPAN - 1 of chroma field rows DIR_CROWS i ..
// DIR_CROWS i + DIR_CROWS - 1, one work item each.
__kernel __attribute__((reqd_work_group_size(1, 1, 1)))
void TemporalChromaProcessing(__global const uchar* outImg, __global const uchar* motion,
                              __global const uchar* currImg, __global const uchar* prevImg,
                              __global const uchar* nextImg, int words, int mapRow, int top0bot1) {
    __local uchar codes[DIR_SPAN];
    dir_chroma_rows(outImg, motion, currImg, prevImg, nextImg, words, mapRow, top0bot1,
                    (int)get_global_id(0) * DIR_SPAN, (int)get_global_id(1) * DIR_CROWS, DIR_CROWS, codes);
}
