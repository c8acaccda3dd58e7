// CAF7 luma: rebuilds the missing rows of the current field. Each missing
// pixel takes an edge-directed average of the current field, chosen by a
// structure tensor over eight 2 x 2 blocks, clamped to a band around the
// temporal average (prev + next) / 2 as wide as the local motion; the new
// motion goes to the temporary map. One 32-bit word (texel) of a field row
// per work item, the maths once per byte: the launch gives a work item per
// four bytes.
//
// A group with whole words on both sides of its items reads them as words; any
// other group gathers its rows' bytes with the columns clamped by texels
// (three bytes left of the row read the bytes four columns to their right,
// three beyond it those four columns to their left).

// Byte shift / 8 of word as a value.
__attribute__((always_inline)) float caf7_value(uint word, int shift) {
    return (float)((word >> shift) & 0xFFu) / 255.0f;
}

__attribute__((always_inline)) uint caf7_word(__global const uchar* img, int row, int g) {
    return ((__global const uint*)qor_row(img, row))[g];
}

// Writes the bytes of mask of word into word g of row of img.
__attribute__((always_inline)) void caf7_store(__global uchar* img, int row, int g, uint word, uint mask) {
    __global uint* w = (__global uint*)qor_row(img, row) + g;
    *w = (*w & ~mask) | (word & mask);
}

// Byte o (-4..7) of the twelve bytes l, c, r: column 4g + o of the work item's word g.
__attribute__((always_inline)) float caf7_byte(uint l, uint c, uint r, int o) {
    return caf7_value(o < 0 ? l : (o < 4 ? c : r), 8 * (o & 3));
}

__attribute__((always_inline)) float caf7_flag(bool condition) { return condition ? 1.0f : 0.0f; }

// One block of the structure tensor, first pair (p, q), second pair (r, s).
__attribute__((always_inline)) void caf7_block(float p, float q, float r, float s, float* gxx, float* gyy,
                                               float* gxy) {
    const float t0 = p - s;
    const float t1 = q - r;
    const float ix = t0 + t1;
    const float iy = t0 - t1;
    *gxx = *gxx + ix * ix;
    *gyy = *gyy + iy * iy;
    *gxy = *gxy + ix * iy;
}

// Lane k of the work item's word: ORs the missing pixel's code into *out0 and
// the new motion's into *out2. xL, xC, xR: the words left of, at and right of
// the item's word in row X.
__attribute__((always_inline)) void caf7_lane(uint aL, uint aC, uint aR, uint bL, uint bC, uint bR, uint cL, uint cC,
                                              uint cR, uint dL, uint dC, uint dR, uint prevW, uint nextW, uint m1W,
                                              uint m1OtherW, uint m2W, int k, uint* out0, uint* out2) {
    const float a2 = caf7_byte(aL, aC, aR, k - 3), a3 = caf7_byte(aL, aC, aR, k - 2);
    const float a4 = caf7_byte(aL, aC, aR, k - 1), a5 = caf7_byte(aL, aC, aR, k);
    const float a6 = caf7_byte(aL, aC, aR, k + 1), a7 = caf7_byte(aL, aC, aR, k + 2);
    const float a8 = caf7_byte(aL, aC, aR, k + 3);
    const float b2 = caf7_byte(bL, bC, bR, k - 3), b3 = caf7_byte(bL, bC, bR, k - 2);
    const float b4 = caf7_byte(bL, bC, bR, k - 1), b5 = caf7_byte(bL, bC, bR, k);
    const float b6 = caf7_byte(bL, bC, bR, k + 1), b7 = caf7_byte(bL, bC, bR, k + 2);
    const float b8 = caf7_byte(bL, bC, bR, k + 3);
    const float c4 = caf7_byte(cL, cC, cR, k - 1), c5 = caf7_byte(cL, cC, cR, k);
    const float c6 = caf7_byte(cL, cC, cR, k + 1);
    const float d4 = caf7_byte(dL, dC, dR, k - 1), d5 = caf7_byte(dL, dC, dR, k);
    const float d6 = caf7_byte(dL, dC, dR, k + 1);
    const float prev = caf7_value(prevW, 8 * k), next = caf7_value(nextW, 8 * k);
    const float m1 = caf7_value(m1W, 8 * k), m1Other = caf7_value(m1OtherW, 8 * k), m2 = caf7_value(m2W, 8 * k);

    const float diff = fabs(next - prev);
    const float gain = 1.0f + 0.5f * caf7_flag(diff >= 0.0392157f);
    const float motion = fmin(fmax(diff * gain + fmax(0.0f, m2 - 0.156863f), 0.0f), 1.0f);

    float gxx = 0.0f, gyy = 0.0f, gxy = 0.0f;
    caf7_block(a3, a4, b3, b4, &gxx, &gyy, &gxy);
    caf7_block(a4, a5, b4, b5, &gxx, &gyy, &gxy);
    caf7_block(a5, a6, b5, b6, &gxx, &gyy, &gxy);
    caf7_block(a6, a7, b6, b7, &gxx, &gyy, &gxy);
    caf7_block(c4, c5, a4, a5, &gxx, &gyy, &gxy);
    caf7_block(c5, c6, a5, a6, &gxx, &gyy, &gxy);
    caf7_block(b4, b5, d4, d5, &gxx, &gyy, &gxy);
    caf7_block(b5, b6, d5, d6, &gxx, &gyy, &gxy);

    const float d2 = a2 - b8, d3 = a3 - b7, d4d = a4 - b6;
    const float d6d = a6 - b4, d7 = a7 - b3, d8 = a8 - b2;
    const float ad2 = fabs(d2), ad3 = fabs(d3), ad4 = fabs(d4d);
    const float ad6 = fabs(d6d), ad7 = fabs(d7), ad8 = fabs(d8);
    const float p28 = a2 + b8, p37 = a3 + b7, p46 = a4 + b6;
    const float p64 = a6 + b4, p73 = a7 + b3, p82 = a8 + b2, p55 = a5 + b5;

    const float s = gxx + gyy;
    const float q = gxx - gyy;
    const float s2 = s * s;
    const float s6 = 6.0f * (gxx * gyy - gxy * gxy);
    const float g5 = 5.0f * gxy;
    const float aniso = caf7_flag(s2 >= 4.0f * s6);
    const float aniso2 = caf7_flag(s2 >= s6);
    const float aniso0 = caf7_flag(s2 >= 16.0f * s6);

    const float qa0 = caf7_flag(ad4 >= ad3) * caf7_flag(fabs(d2 - 2.0f * d3 + d4d) <= 0.25f);
    const float qb0 = caf7_flag(ad6 >= ad7) * caf7_flag(fabs(d6d - 2.0f * d7 + d8) <= 0.25f);
    // No gradient at all (s = 0) supports no direction: the vertical average.
    const float w0 = caf7_flag(s > 0.0f) * caf7_flag(q >= 0.0f) * caf7_flag(gxy <= 0.0f);
    const float w1 = caf7_flag(s > 0.0f) * caf7_flag(q >= 0.0f) * caf7_flag(gxy > 0.0f);

    const float q1 = w0 * caf7_flag(g5 >= -q) * aniso * qa0;
    const float q2 = w0 * aniso2 * (1.0f - q1);
    const float q5 = w1 * caf7_flag(q >= g5) * aniso * qb0;
    const float q4 = w1 * aniso2 * (1.0f - q5);
    const float q1low = q1 * aniso0 * caf7_flag(ad3 >= ad2) * caf7_flag(fabs(d2 - d3) >= fabs(p28 - p37));
    const float q5low = q5 * aniso0 * caf7_flag(ad7 >= ad8) * caf7_flag(fabs(d8 - d7) >= fabs(p82 - p73));

    const float spatial = (p28 * q1low + p37 * (q1 - q1low) + p46 * q2 + p64 * q4 + p82 * q5low +
                           p73 * (q5 - q5low) + p55 * (1.0f - (q1 + q2 + q5 + q4))) /
                          2.0f;

    const float t = (next + prev) / 2.0f;
    const float maxDiff = fmax(fmax(m1Other, m1), motion);
    *out0 |= (uint)ma_code(fmin(fmax(spatial, t - maxDiff), t + maxDiff)) << (8 * k);
    *out2 |= (uint)ma_code(motion + MA_BIAS) << (8 * k);
}

// Column c of a row of width bytes, clamped by texels; a row narrower than a
// texel clamps what is left to its ends.
__attribute__((always_inline)) int caf7_column(int c, int width) {
    return clamp(c < 0 ? c + 4 : (c >= width ? c - 4 : c), 0, width - 1);
}

// The word of columns first .. first + 3 of row, each column clamped by texels.
__attribute__((always_inline)) uint caf7_gather(__global const uchar* row, int first, int width) {
    return (uint)row[caf7_column(first, width)] | ((uint)row[caf7_column(first + 1, width)] << 8) |
           ((uint)row[caf7_column(first + 2, width)] << 16) | ((uint)row[caf7_column(first + 3, width)] << 24);
}

__kernel __attribute__((reqd_work_group_size(16, 4, 1)))
void DeinterlaceCAF7LumaProcessing(__global uchar* restrict out, __global uchar* restrict tmp, int tmpPitch,
                                   int isOdd, int width, int height, __global const uchar* restrict prev,
                                   __global const uchar* restrict curr, __global const uchar* restrict next,
                                   __global const uchar* restrict map, int outPitch) {
    const int rows = height / 2;
    // A group wholly inside the rows' whole words uses its ids; an edge group clamps them onto the last
    // word and row, which its items past the edge compute and write again with the same values.
    const int words = (width + 3) / 4;
    const bool inside = (int)((get_group_id(0) + 1) * get_local_size(0)) <= width / 4 &&
                        (int)((get_group_id(1) + 1) * get_local_size(1)) <= rows;
    const int g = inside ? (int)get_global_id(0) : min((int)get_global_id(0), words - 1);
    const int r = inside ? (int)get_global_id(1) : min((int)get_global_id(1), rows - 1);
    const int bytesLeft = width - 4 * g;
    const uint mask = bytesLeft >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytesLeft)) - 1u;
    const int rowB = ma_row_b(r, rows, isOdd);
    const int rowC = isOdd ? min(r + 1, rows - 1) : max(r - 1, 0);
    const int rowD = isOdd ? max(r - 2, 0) : min(r + 2, rows - 1);
    const int missing = 2 * r + 1 - isOdd;
    const int currRow = 2 * r + isOdd;

    // Whole words on both sides of every item of the group.
    const bool around = get_group_id(0) > 0 &&
                        (int)((get_group_id(0) + 1) * get_local_size(0)) + 1 <= width / 4;
    uint aL, aC, aR, bL, bC, bR, cL, cC, cR, dL, dC, dR;
    if (around) {
        aL = caf7_word(curr, r, g - 1), aC = caf7_word(curr, r, g), aR = caf7_word(curr, r, g + 1);
        bL = caf7_word(curr, rowB, g - 1), bC = caf7_word(curr, rowB, g), bR = caf7_word(curr, rowB, g + 1);
        cL = caf7_word(curr, rowC, g - 1), cC = caf7_word(curr, rowC, g), cR = caf7_word(curr, rowC, g + 1);
        dL = caf7_word(curr, rowD, g - 1), dC = caf7_word(curr, rowD, g), dR = caf7_word(curr, rowD, g + 1);
    } else {
        const int x = 4 * g;
        aL = caf7_gather(qor_row(curr, r), x - 4, width), aC = caf7_gather(qor_row(curr, r), x, width);
        aR = caf7_gather(qor_row(curr, r), x + 4, width);
        bL = caf7_gather(qor_row(curr, rowB), x - 4, width), bC = caf7_gather(qor_row(curr, rowB), x, width);
        bR = caf7_gather(qor_row(curr, rowB), x + 4, width);
        cL = caf7_gather(qor_row(curr, rowC), x - 4, width), cC = caf7_gather(qor_row(curr, rowC), x, width);
        cR = caf7_gather(qor_row(curr, rowC), x + 4, width);
        dL = caf7_gather(qor_row(curr, rowD), x - 4, width), dC = caf7_gather(qor_row(curr, rowD), x, width);
        dR = caf7_gather(qor_row(curr, rowD), x + 4, width);
    }
    const uint p = caf7_word(prev, r, g), n = caf7_word(next, r, g);
    const uint m1 = caf7_word(map, currRow, g), m1Other = caf7_word(map, 2 * rowB + isOdd, g);
    const uint m2 = caf7_word(map, missing, g);

    // A loop over the four bytes, which the compiler vectorises across them; unrolled, it would pack
    // the maths' symmetric pairs into short vectors, which keep PoCL from vectorising at all.
    uint out0 = 0, out2 = 0;
#pragma nounroll
    for (int k = 0; k < 4; ++k)
        caf7_lane(aL, aC, aR, bL, bC, bR, cL, cC, cR, dL, dC, dR, p, n, m1, m1Other, m2, k, &out0, &out2);
    caf7_store(out, missing, g, out0, mask);
    caf7_store(out, currRow, g, aC, mask);
    ((__global uint*)tmp)[(missing * tmpPitch) / 4 + g] = out2;
}
