// The tone table applied to luma, one 4-byte texel per work item and row of a
// fixed grid of 128 rows: out byte k = lut[in byte k] + dither k, rounded
// towards zero and saturated. The dither is an integer hash of the work item's
// position, computed once; it repeats every 128th row.

__kernel __attribute__((reqd_work_group_size(32, 8, 1)))
void DCLUT(__global uint* pOutData, __global const float* pInLUT, __global const uchar* frame, int outputPitch,
           int startX, int startY) {
    __local float table[256];
    table[get_local_id(1) * 32 + get_local_id(0)] = pInLUT[get_local_id(1) * 32 + get_local_id(0)];
    barrier(CLK_LOCAL_MEM_FENCE);

    uint hi = (uint)(get_global_id(1) * get_global_size(0) + get_global_id(0));
    uint lo = (uint)(get_global_id(0) * get_global_size(1) + get_global_id(1));
    hi *= 362436069u;
    lo *= 521288629u;
    hi = 36969u * (hi >> 16);
    lo = 18273u * (lo >> 16);
    for (int n = 0; n < 5; ++n) {
        hi = 36969u * (hi & 0xFFFFu) + (hi >> 16);
        lo = 18273u * (lo & 0xFFFFu) + (lo >> 16);
    }
    const uint r = (hi << 16) + (lo & 0xFFFFu);
    const float d0 = (float)(r & 0xFFu) / 256.0f;
    const float d1 = (float)((r >> 8) & 0xFFu) / 256.0f;
    const float d2 = (float)((r >> 16) & 0xFFu) / 256.0f;
    const float d3 = (float)(r >> 24) / 256.0f;

    const int x = (int)get_global_id(0) + startX;
    const int height = qor_height(frame);
    if (x >= qor_width_rgba_u8(frame)) return;
    for (int y = (int)get_global_id(1) + startY; y < height; y += (int)get_global_size(1)) {
        const uint in = ((__global const uint*)qor_row(frame, y))[x];
        const uint b0 = (uint)clamp((int)(table[in & 0xFFu] + d0), 0, 255);
        const uint b1 = (uint)clamp((int)(table[(in >> 8) & 0xFFu] + d1), 0, 255);
        const uint b2 = (uint)clamp((int)(table[(in >> 16) & 0xFFu] + d2), 0, 255);
        const uint b3 = (uint)clamp((int)(table[in >> 24] + d3), 0, 255);
        pOutData[y * outputPitch + x] = b0 | b1 << 8 | b2 << 16 | b3 << 24;
    }
}
