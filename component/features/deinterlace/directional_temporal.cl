// The directional deinterlacer's temporal luma kernel over
// directional_math.cl.h: one work item per 4-byte word of a row, its bytes
// done one after another from the column measures they share.

// Word j of the missing row next to field row i: the output bytes, the
// future differences and the motion byte; item (0, 0) rewrites the other
// parity's group of the pull-down record.
__kernel __attribute__((reqd_work_group_size(8, 8, 1)))
void TemporalProcessing(__global const uchar* outImg, __global const uchar* codesImg, __global uchar* motion,
                        __global const uchar* pastDiffImg, __global const uchar* futrDiffImg, __global int* record,
                        __global const uchar* currImg, __global const uchar* prev1Img,
                        __global const uchar* prev2Img, __global const uchar* next1Img,
                        __global const uchar* next2Img, int words, int mode) {
    DirTemporalInputs in;
    in.curr = dir_plane(currImg);
    in.prev1 = dir_plane(prev1Img);
    in.next1 = dir_plane(next1Img);
    in.next2 = dir_plane(next2Img);
    in.codes = dir_plane(codesImg);
    in.pastDiff = dir_plane(pastDiffImg);
    const int t = mode & 1;
    const int j = get_global_id(0);
    const int i = get_global_id(1);
    const int width = in.curr.width;
    const int height = in.curr.height;
    int c = 0;
    const int state = dir_pulldown_state(record[4 * t], record[4 * t + 1], record[4 * t + 2], mode >> 1,
                                         dir_pulldown_blocks(width, height), &c);
    if (j == 0 && i == 0) {
        const int other = 4 * (1 - t);
        record[other] = record[other + 1];
        record[other + 1] = 0;
        record[other + 2] = c - 1;
        record[other + 3] = 0;
    }
    if (j >= words || i >= height) return;
    const int texels = (width + 3) / 4;
    const int interior = i > 0 && i < height - 1 && j > 0 && j < texels - 1;
    const int outRow = 2 * i + 1 - t;
    __global uchar* out = outRow < qor_plane_height(outImg) ? qor_row(outImg, outRow) : 0;
    __global uchar* futr = qor_row(futrDiffImg, i);
    // The columns 4j - 3 .. 4j + 6 that the word's pixels share.
    DirColumn cols[10];
    for (int d = 0; d < 10; ++d) cols[d] = dir_temporal_column(in, i, 4 * j + d - 3, t);
    uint byte = 0;
    for (int k = 0; k < 4; ++k) {
        const int x = 4 * j + k;
        const DirTemporalResult r = dir_temporal(in, i, x, t, HD, state, interior, cols + k);
        if (out && x < width) out[x] = (uchar)r.out;
        futr[x] = (uchar)r.fd;
        byte |= (uint)r.code << (2 * k);
    }
    motion[(size_t)i * words + j] = (uchar)byte;
}
