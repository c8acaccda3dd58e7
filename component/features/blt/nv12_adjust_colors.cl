// Colour adjustment of an NV12 rectangle: per work item 8 luma columns of 2
// rows and the 4 chroma pairs above them. Every pixel goes through the
// matrices; the pair takes the average chroma of its four pixels. The caller
// keeps the rectangle inside the planes.

static inline float4 blt_adjusted(float4 v, __global const float4* forward, __global const float4* inverse,
                                  float gamma, bool fast) {
    if (fast) return blt_csc(v, inverse);
    float4 c = blt_csc(v, forward);
    if (gamma != 1.0f) c = clamp(blt_power(c, gamma), 0.0f, 1.0f);
    return blt_csc(c, inverse);
}

static inline void blt_adjust_colors(__global uchar* dstY, int dstPitchY, __global uchar* dstUV, int dstPitchUV,
                                     __global const uchar* srcY, int srcPitchY, __global const uchar* srcUV,
                                     int srcPitchUV, int width, int height, __global const float4* forward,
                                     __global const float4* inverse, float gamma, bool fast, float left, float top,
                                     float right, float bottom) {
    const int x0 = 8 * (int)get_global_id(0) + ((int)left & ~7);
    const int y0 = 2 * (int)get_global_id(1) + ((int)top & ~1);
    if ((float)x0 < left - 7.0f || (float)x0 >= right || (float)y0 < top || (float)y0 >= bottom) return;
    if (x0 >= width || y0 >= height || width < 2 || height < 2) return;
    const int y1 = min(y0 + 1, height - 1);
    const int chromaRow = min(y0 / 2, height / 2 - 1);
    // Pairs in a chroma row: the last luma column of an odd width takes the last one.
    const int pairs = width / 2;

    const float8 luma0 = convert_float8(vload8(0, srcY + (size_t)y0 * srcPitchY + x0)) / 255.0f;
    const float8 luma1 = convert_float8(vload8(0, srcY + (size_t)y1 * srcPitchY + x0)) / 255.0f;
    __global const uchar* chromaIn = srcUV + (size_t)chromaRow * srcPitchUV;
    const float l0[8] = {luma0.s0, luma0.s1, luma0.s2, luma0.s3, luma0.s4, luma0.s5, luma0.s6, luma0.s7};
    const float l1[8] = {luma1.s0, luma1.s1, luma1.s2, luma1.s3, luma1.s4, luma1.s5, luma1.s6, luma1.s7};

    uchar out0[8], out1[8], outUV[8];
    for (int k = 0; k < 4; ++k) {
        const float2 chroma = convert_float2(vload2(min(x0 / 2 + k, pairs - 1), chromaIn)) / 255.0f;
        const float u = chroma.x, v = chroma.y;
        const float4 a = blt_adjusted((float4)(l0[2 * k], u, v, 1.0f), forward, inverse, gamma, fast);
        const float4 b = blt_adjusted((float4)(l0[2 * k + 1], u, v, 1.0f), forward, inverse, gamma, fast);
        const float4 e = blt_adjusted((float4)(l1[2 * k], u, v, 1.0f), forward, inverse, gamma, fast);
        const float4 f = blt_adjusted((float4)(l1[2 * k + 1], u, v, 1.0f), forward, inverse, gamma, fast);
        out0[2 * k] = blt_to_byte(a.x);
        out0[2 * k + 1] = blt_to_byte(b.x);
        out1[2 * k] = blt_to_byte(e.x);
        out1[2 * k + 1] = blt_to_byte(f.x);
        outUV[2 * k] = blt_to_byte((a.y + b.y + e.y + f.y) / 4.0f);
        outUV[2 * k + 1] = blt_to_byte((a.z + b.z + e.z + f.z) / 4.0f);
    }

    const float rightInside = fmin(right, (float)width);
    const int first = blt_first_inside(x0, left);
    const int end = min(blt_end_inside(x0, rightInside), 8);
    // A pair is written with the column it starts at.
    const int firstPair = (first + 1) / 2, endPair = min((end + 1) / 2, pairs - x0 / 2);
    __global uchar* rowY0 = dstY + (size_t)y0 * dstPitchY + x0;
    __global uchar* rowY1 = dstY + (size_t)(y0 + 1) * dstPitchY + x0;
    __global uchar* rowUV = dstUV + (size_t)(y0 / 2) * dstPitchUV + x0;
    const bool secondRow = (float)(y0 + 1) < bottom && y0 + 1 < height;
    const bool chromaInside = y0 / 2 < height / 2;
    for (int h = 0; h < 2; ++h) {
        blt_store_bytes(rowY0 + 4 * h, vload4(h, out0), first - 4 * h, end - 4 * h);
        if (secondRow) blt_store_bytes(rowY1 + 4 * h, vload4(h, out1), first - 4 * h, end - 4 * h);
        if (chromaInside) blt_store_bytes(rowUV + 4 * h, vload4(h, outUV), 2 * firstPair - 4 * h, 2 * endPair - 4 * h);
    }
}

__kernel __attribute__((reqd_work_group_size(16, 16, 1)))
void NV12AdjustColorsFast(__global uchar* dstY, int dstPitchY, __global uchar* dstUV, int dstPitchUV,
                          __global const uchar* srcY, int srcPitchY, __global const uchar* srcUV, int srcPitchUV,
                          int width, int height, __global const float4* composed, float left, float top, float right,
                          float bottom) {
    blt_adjust_colors(dstY, dstPitchY, dstUV, dstPitchUV, srcY, srcPitchY, srcUV, srcPitchUV, width, height, composed,
                      composed, 1.0f, true, left, top, right, bottom);
}

__kernel __attribute__((reqd_work_group_size(16, 16, 1)))
void NV12AdjustColors(__global uchar* dstY, int dstPitchY, __global uchar* dstUV, int dstPitchUV,
                      __global const uchar* srcY, int srcPitchY, __global const uchar* srcUV, int srcPitchUV,
                      int width, int height, __global const float4* forward, __global const float4* inverse,
                      float gamma, float left, float top, float right, float bottom) {
    blt_adjust_colors(dstY, dstPitchY, dstUV, dstPitchUV, srcY, srcPitchY, srcUV, srcPitchUV, width, height, forward,
                      inverse, gamma, false, left, top, right, bottom);
}
