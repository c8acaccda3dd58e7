// Bicubic (or Lanczos, by its table) scaling of a luma rectangle, 4
// destination pixels of one row per work item. coefficients: rows of four
// weights, the horizontal table at rows 0..phases, the vertical one after it.

__kernel __attribute__((reqd_work_group_size(16, 16, 1)))
void nv12Bicubic(__global const uchar* src, int srcWidth, float srcLeft, float srcTop, float srcRight,
                 float srcBottom, float dstLeft, float dstTop, float dstRight, float dstBottom, __global uchar* dst,
                 int dstPitch, __global const float4* coefficients, uint phases) {
    const int gx = get_global_id(0);
    const int gy = get_global_id(1);
    const int sW = (int)(srcRight - srcLeft), dW = (int)(dstRight - dstLeft);
    const int sH = (int)(srcBottom - srcTop), dH = (int)(dstBottom - dstTop);
    const float fx = (float)sW / (float)dW;
    const float fy = (float)sH / (float)dH;
    if (4 * gx > dW + 3 || gy >= dH) return;
    const int shift = (int)dstLeft & 3;
    const int align = (int)dstLeft & ~3;
    const qor_desc lumaDesc = qor_load_desc(src);

    const float fyp = (float)gy * fy + srcTop + 0.000061f;
    const int y = (int)qor_floor(fyp);
    const float4 wv = coefficients[phases + 1 + (uint)((float)phases * (fyp - (float)y))];

    uchar bytes[4];
    for (int k = 0; k < 4; ++k) {
        const float x = (float)(4 * gx - shift + k) * fx + srcLeft + 0.000061f;
        const int x0 = (int)qor_floor(x);
        const float4 wh = coefficients[(uint)((float)phases * (x - qor_floor(x)))];
        float lo, hi;
        const float v = blt_filter4x4(lumaDesc, srcWidth, x0, y, wh, wv, &lo, &hi) + 0.5f;
        bytes[k] = (uchar)clamp(v, lo, hi);
    }

    const int relative = 4 * gx - shift;
    blt_store_bytes(dst + (size_t)(gy + (int)dstTop) * dstPitch + 4 * gx + align, vload4(0, bytes), -relative,
                    dW - relative);
}
