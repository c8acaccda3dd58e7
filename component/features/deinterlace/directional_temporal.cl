// The directional deinterlacer's temporal luma kernel over
// directional_math.cl.h: one work item per span of DIR_SPAN pixels of
// DIR_TROWS missing rows, from tiles of the fields in local memory; with
// chroma, the item then makes the chroma field rows whose motion codes it
// wrote (directional_chroma_span.cl).

// The code rows its tile holds: 2i - 2 .. 2i + 2 of each row (HD 0), or 2i.
#define DIR_CODE_ROWS (HD ? DIR_TROWS : 2 * DIR_TROWS + 3)

// Pixels x0 .. x0 + DIR_SPAN - 1 of the missing rows next to field rows
// i0 .. i0 + DIR_TROWS - 1: the output bytes, the future differences and the
// motion bytes (past the store width nothing); item (0, 0) rewrites the other
// parity's group of the pull-down record. The item copies the rows its
// pixels read into local memory, keeps each row's column terms, then makes
// the row's pixels in a loop of its own, which the compiler vectorises, into
// local bytes that it stores afterwards. With chroma set, the item also makes
// bytes x0 .. x0 + DIR_SPAN - 1 of chroma field rows i0 / 2 .. i0 / 2 +
// DIR_TROWS / 2 - 1 of outUV from the motion bytes just stored (the chroma
// kernel's work: the map's rows are words bytes apart for both planes).
__kernel __attribute__((reqd_work_group_size(1, 1, 1)))
void TemporalProcessing(__global const uchar* outImg, __global const uchar* codesImg, __global uchar* motion,
                        __global const uchar* pastDiffImg, __global const uchar* futrDiffImg, __global int* record,
                        __global const uchar* currImg, __global const uchar* prev1Img,
                        __global const uchar* prev2Img, __global const uchar* next1Img,
                        __global const uchar* next2Img, int words, int mode, __global const uchar* outUV,
                        __global const uchar* currUV, __global const uchar* prevUV, __global const uchar* nextUV,
                        int chroma) {
    __local uchar curr[(DIR_TROWS + 3) * DIR_TILE_STRIDE], next2[(DIR_TROWS + 3) * DIR_TILE_STRIDE];
    __local uchar next1[(DIR_TROWS + 2) * DIR_TILE_STRIDE], prev1[(DIR_TROWS + 2) * DIR_TILE_STRIDE];
    __local uchar codes[DIR_CODE_ROWS * DIR_TILE_STRIDE], pastDiff[DIR_TROWS * DIR_TILE_STRIDE];
    __local DirColumns cols;
    __local uint quads[DIR_QUADS];
    __local uchar outBytes[DIR_SPAN], futrBytes[DIR_SPAN], motionCodes[DIR_SPAN], chromaCodes[DIR_SPAN];
    const DirPlane currPlane = dir_plane(currImg);
    const int t = mode & 1;
    const int width = currPlane.width;
    const int height = currPlane.height;
    int c = 0;
    const int state = dir_pulldown_state(record[4 * t], record[4 * t + 1], record[4 * t + 2], mode >> 1,
                                         dir_pulldown_blocks(width, height), &c);
    if (get_global_id(0) == 0 && get_global_id(1) == 0) {
        const int other = 4 * (1 - t);
        record[other] = record[other + 1];
        record[other + 1] = 0;
        record[other + 2] = c - 1;
        record[other + 3] = 0;
    }
    const int x0 = (int)get_global_id(0) * DIR_SPAN;
    const int i0 = (int)get_global_id(1) * DIR_TROWS;
    const int storeEnd = min(DIR_SPAN, 4 * words - x0);
    if (chroma) dir_chroma_prefetch(currUV, prevUV, nextUV, x0, i0 / 2, DIR_TROWS / 2);
    if (storeEnd > 0 && i0 < height) {
        dir_tile(curr, currPlane, x0, i0 - t - 1, 1, DIR_TROWS + 3);
        dir_tile(next2, dir_plane(next2Img), x0, i0 - t - 1, 1, DIR_TROWS + 3);
        dir_tile(next1, dir_plane(next1Img), x0, i0 - 1, 1, DIR_TROWS + 2);
        dir_tile(prev1, dir_plane(prev1Img), x0, i0 - 1, 1, DIR_TROWS + 2);
        if (HD)
            dir_tile(codes, dir_plane(codesImg), x0, 2 * i0, 2, DIR_TROWS);
        else
            dir_tile(codes, dir_plane(codesImg), x0, 2 * i0 - 2, 1, DIR_CODE_ROWS);
        dir_tile(pastDiff, dir_plane(pastDiffImg), x0, i0, 1, DIR_TROWS);
        const int texels = (width + 3) / 4;
        const int rows = min(DIR_TROWS, height - i0);
        const int outHeight = qor_plane_height(outImg);
        const int outEnd = min(storeEnd, width - x0);
        for (int r = 0; r < rows; ++r) {
            const int i = i0 + r;
            DirTemporalWindow w;
            w.curr = curr + (r + 1) * DIR_TILE_STRIDE;
            w.next2 = next2 + (r + 1) * DIR_TILE_STRIDE;
            w.next1 = next1 + (r + 1) * DIR_TILE_STRIDE;
            w.prev1 = prev1 + (r + 1) * DIR_TILE_STRIDE;
            w.codes = codes + (HD ? r : 2 * r + 2) * DIR_TILE_STRIDE;
            w.pastDiff = pastDiff + r * DIR_TILE_STRIDE;
            w.quads = quads;
            w.x0 = x0;
            dir_quads(w.curr, quads);
#pragma clang loop vectorize_width(16) interleave_count(1)
            for (int k = 0; k < DIR_SPAN_COLS; ++k) dir_temporal_column(&w, x0 - 3 + k, HD, &cols, k);
            const int rowInside = i > 0 && i < height - 1;
#pragma clang loop vectorize_width(16) interleave_count(1)
            for (int lx = 0; lx < DIR_SPAN; ++lx) {
                const int x = x0 + lx;
                const int j = x >> 2;
                const int interior = rowInside && j > 0 && j < texels - 1;
                const DirTemporalResult res = dir_temporal(&w, x, HD, state, interior, &cols, lx);
                outBytes[lx] = (uchar)res.out;
                futrBytes[lx] = (uchar)res.fd;
                motionCodes[lx] = (uchar)res.code;
            }
            const int outRow = 2 * i + 1 - t;
            if (outRow < outHeight) {
                __global uchar* out = qor_row(outImg, outRow) + x0;
                for (int lx = 0; lx < outEnd; ++lx) out[lx] = outBytes[lx];
            }
            __global uchar* futr = qor_row(futrDiffImg, i) + x0;
            for (int lx = 0; lx < storeEnd; ++lx) futr[lx] = futrBytes[lx];
            __global uchar* bytes = motion + (size_t)i * words + x0 / 4;
            for (int q = 0; q < storeEnd / 4; ++q)
                bytes[q] = (uchar)(motionCodes[4 * q] | motionCodes[4 * q + 1] << 2 | motionCodes[4 * q + 2] << 4 |
                                   motionCodes[4 * q + 3] << 6);
        }
    }
    if (chroma)
        dir_chroma_rows(outUV, motion, currUV, prevUV, nextUV, words, words, t, x0, i0 / 2, DIR_TROWS / 2, chromaCodes);
}
