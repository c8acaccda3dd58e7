// The directional deinterlacer's chroma span over directional_math.cl.h, which
// the chroma kernel and the temporal kernel (when it makes the chroma plane
// too) share.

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

// Bytes x0 .. x0 + DIR_SPAN - 1 of chroma field rows i0 .. i0 + n - 1 (those
// the field has), past the output's row length nothing.
DIR_FN void dir_chroma_rows(__global const uchar* outImg, __global const uchar* motion, __global const uchar* currImg,
                            __global const uchar* prevImg, __global const uchar* nextImg, int words, int mapRow, int t,
                            int x0, int i0, int n, __local uchar* codes) {
    const DirPlane curr = dir_plane(currImg);
    const DirPlane prev = dir_plane(prevImg);
    const DirPlane next = dir_plane(nextImg);
    const int outHeight = qor_plane_height(outImg);
    const int end = min(DIR_SPAN, min(4 * words, curr.width) - x0);
    if (end <= 0) return;
    for (int i = i0; i < min(i0 + n, curr.height); ++i)
        dir_chroma_span(outImg, motion, curr, prev, next, mapRow, t, outHeight, x0, end, i, codes);
}

// Asks for the lines that dir_chroma_rows reads of the three fields for the
// same rows and span (rows clamped), so that they arrive while the temporal
// kernel makes the luma rows first.
DIR_FN void dir_chroma_prefetch(__global const uchar* currImg, __global const uchar* prevImg,
                                __global const uchar* nextImg, int x0, int i0, int n) {
    const DirPlane curr = dir_plane(currImg);
    const DirPlane prev = dir_plane(prevImg);
    const DirPlane next = dir_plane(nextImg);
    if (curr.height <= 0 || prev.height <= 0 || next.height <= 0) return;
    for (int i = i0 - 1; i <= i0 + n; ++i) __builtin_prefetch(curr.rows + (size_t)dir_row(curr, i) * curr.pitch + x0);
    for (int i = i0; i < i0 + n; ++i) {
        __builtin_prefetch(prev.rows + (size_t)dir_row(prev, i) * prev.pitch + x0);
        __builtin_prefetch(next.rows + (size_t)dir_row(next, i) * next.pitch + x0);
    }
}
