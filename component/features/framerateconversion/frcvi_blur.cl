// FRCVI_BlurSeparate: a 3 x 3 binomial blur of an 8-bit plane, one 32-bit word
// (four pixels) per work item. A group of 64 x 4 items loads 64 words of its
// four rows and of the four rows above and below into local memory and writes
// the 62 inner words; outside the picture the edge pixel repeats. The source
// is an R/UnsignedInt32 view (its row bytes give the last pixel), the
// destination a buffer.

#define BLUR_GROUP_X 64
#define BLUR_GROUP_Y 4
#define BLUR_INNER 62

static inline __attribute__((always_inline)) uint blur_repeat(uint byte) { return byte * 0x01010101u; }

static inline __attribute__((always_inline)) uint blur_byte(uint w, int k) { return (w >> (8 * k)) & 0xFFu; }

// Word wx of a row of `words` words whose last pixel is byte `last` of its
// last word; left of the row the first pixel repeats, right of it (and in the
// last word's padding) the last.
static inline __attribute__((always_inline)) uint blur_load(__global const uint* row, int wx, int words, int last) {
    if (wx < 0) return blur_repeat(row[0] & 0xFFu);
    const uint end = row[words - 1];
    const uint edge = blur_repeat(blur_byte(end, last));
    if (wx >= words) return edge;
    if (wx < words - 1) return row[wx];
    const uint kept = 0xFFFFFFFFu >> (8 * (3 - last));
    return (end & kept) | (edge & ~kept);
}

// (a + 2b + c) * 0.25 per byte, then scaled and packed.
static inline __attribute__((always_inline)) uint blur_121(uint a0, uint a1, uint a2, uint a3, uint b0, uint b1,
                                                           uint b2, uint b3, uint c0, uint c1, uint c2, uint c3,
                                                           float scale) {
    return tovek_pack((float4)(((float)a0 + 2.0f * (float)b0 + (float)c0) * 0.25f * scale,
                               ((float)a1 + 2.0f * (float)b1 + (float)c1) * 0.25f * scale,
                               ((float)a2 + 2.0f * (float)b2 + (float)c2) * 0.25f * scale,
                               ((float)a3 + 2.0f * (float)b3 + (float)c3) * 0.25f * scale));
}

static inline __attribute__((always_inline)) uint blur_vertical(uint a, uint b, uint c) {
    return blur_121(blur_byte(a, 0), blur_byte(a, 1), blur_byte(a, 2), blur_byte(a, 3), blur_byte(b, 0),
                    blur_byte(b, 1), blur_byte(b, 2), blur_byte(b, 3), blur_byte(c, 0), blur_byte(c, 1),
                    blur_byte(c, 2), blur_byte(c, 3), 1.0f);
}

static inline __attribute__((always_inline)) uint blur_horizontal(uint l, uint w, uint r, float scale) {
    return blur_121(blur_byte(l, 3), blur_byte(w, 0), blur_byte(w, 1), blur_byte(w, 2), blur_byte(w, 0),
                    blur_byte(w, 1), blur_byte(w, 2), blur_byte(w, 3), blur_byte(w, 1), blur_byte(w, 2),
                    blur_byte(w, 3), blur_byte(r, 0), scale);
}

__kernel __attribute__((reqd_work_group_size(BLUR_GROUP_X, BLUR_GROUP_Y, 1)))
void FRCVI_BlurSeparate(__global const uchar* pInput, __global uint* pOutput, int outputOffset, int widthInt,
                        int height, int outputPitchInt, int inputPitchInt, float scaler) {
    __local uint tile[3 * BLUR_GROUP_Y][BLUR_GROUP_X];
    __local uint vertical[BLUR_GROUP_Y][BLUR_GROUP_X];
    const int lx = (int)get_local_id(0), ly = (int)get_local_id(1);
    const int wx = (int)get_group_id(0) * BLUR_INNER - 1 + lx;
    const int y = (int)get_global_id(1);
    const qor_desc in = qor_load_desc(pInput);
    __global const uint* rows = (__global const uint*)in.rows;
    const int last = (in.row_bytes - 1) & 3;
    for (int band = 0; band < 3; ++band) {
        const int row = clamp(y + (band - 1) * BLUR_GROUP_Y, 0, height - 1);
        tile[band * BLUR_GROUP_Y + ly][lx] = blur_load(rows + (size_t)row * (size_t)inputPitchInt, wx, widthInt, last);
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    const int r = BLUR_GROUP_Y + ly;
    vertical[ly][lx] = blur_vertical(tile[r - 1][lx], tile[r][lx], tile[r + 1][lx]);
    barrier(CLK_LOCAL_MEM_FENCE);
    if (lx == 0 || lx == BLUR_GROUP_X - 1 || wx >= widthInt || y >= height) return;
    pOutput[outputOffset + (size_t)y * (size_t)outputPitchInt + wx] =
        blur_horizontal(vertical[ly][lx - 1], vertical[ly][lx], vertical[ly][lx + 1], scaler);
}
