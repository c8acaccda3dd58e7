// The directional deinterlacer's pull-down detection and chroma kernels over
// directional_math.cl.h. Their program holds no angle search, so building it
// is quick.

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

// Bytes x0 .. x0 + end - 1 of chroma field row i: the field's bytes to
// output row 2i + t, the missing bytes from the motion codes of luma rows 2i
// and 2i + 1. Each byte's code goes to codes first (a byte pair shares a
// lane pair of the word's motion byte), so that the missing bytes of a whole
// span inside the other fields are made in a loop of plain loads and stores,
// which the compiler vectorises.
DIR_FN void dir_chroma_span(__global const uchar* outImg, __global const uchar* motion, DirPlane curr, DirPlane prev,
                            DirPlane next, int mapRow, int t, int outHeight, int x0, int end, int i,
                            __local uchar* codes) {
    __global const uchar* field = curr.rows + (size_t)i * curr.pitch + x0;
    if (2 * i + t < outHeight) {
        __global uchar* row = qor_row(outImg, 2 * i + t) + x0;
        for (int lx = 0; lx < end; ++lx) row[lx] = field[lx];
    }
    if (2 * i + 1 - t >= outHeight) return;
    const int lastMapRow = outHeight - 1;
    __global const uchar* m0 = motion + (size_t)min(2 * i, lastMapRow) * mapRow + x0 / 4;
    __global const uchar* m1 = motion + (size_t)min(2 * i + 1, lastMapRow) * mapRow + x0 / 4;
    for (int q = 0; q < (end + 3) / 4; ++q) {
        const int b = m0[q] & m1[q];
        const uchar low = (uchar)(b & (b >> 2) & 3), high = (uchar)((b >> 4) & (b >> 6) & 3);
        codes[4 * q] = low;
        codes[4 * q + 1] = low;
        codes[4 * q + 2] = high;
        codes[4 * q + 3] = high;
    }
    __global const uchar* above = curr.rows + (size_t)dir_row(curr, i - t) * curr.pitch + x0;
    __global const uchar* below = curr.rows + (size_t)dir_row(curr, i + 1 - t) * curr.pitch + x0;
    __global uchar* row = qor_row(outImg, 2 * i + 1 - t) + x0;
    if (end == DIR_SPAN && prev.height > 0 && next.height > 0 && x0 + DIR_SPAN <= prev.width &&
        x0 + DIR_SPAN <= next.width) {
        __global const uchar* p = prev.rows + (size_t)dir_row(prev, i) * prev.pitch + x0;
        __global const uchar* n = next.rows + (size_t)dir_row(next, i) * next.pitch + x0;
#pragma clang loop vectorize(assume_safety) vectorize_width(16) interleave_count(1)
        for (int lx = 0; lx < DIR_SPAN; ++lx) row[lx] = (uchar)dir_chroma(above[lx], below[lx], p[lx], n[lx], codes[lx]);
    } else {
        for (int lx = 0; lx < end; ++lx) {
            const int x = x0 + lx;
            row[lx] = (uchar)dir_chroma(above[lx], below[lx], dir_at(prev, x, 0, i), dir_at(next, x, 0, i), codes[lx]);
        }
    }
}

// Bytes x0 .. x0 + 31 of chroma field rows DIR_CROWS i .. DIR_CROWS i +
// DIR_CROWS - 1, one work item each.
__kernel __attribute__((reqd_work_group_size(1, 1, 1)))
void TemporalChromaProcessing(__global const uchar* outImg, __global const uchar* motion,
                              __global const uchar* currImg, __global const uchar* prevImg,
                              __global const uchar* nextImg, int words, int mapRow, int top0bot1) {
    __local uchar codes[DIR_SPAN];
    const DirPlane curr = dir_plane(currImg);
    const DirPlane prev = dir_plane(prevImg);
    const DirPlane next = dir_plane(nextImg);
    const int x0 = (int)get_global_id(0) * DIR_SPAN;
    const int i0 = (int)get_global_id(1) * DIR_CROWS;
    const int outHeight = qor_plane_height(outImg);
    const int end = min(DIR_SPAN, min(4 * words, curr.width) - x0);
    if (end <= 0) return;
    for (int i = i0; i < min(i0 + DIR_CROWS, curr.height); ++i)
        dir_chroma_span(outImg, motion, curr, prev, next, mapRow, top0bot1, outHeight, x0, end, i, codes);
}
