// The luma histogram: 256 bins over the texels x >= startX, y >= startY of a
// 4-byte RGBA/UnsignedInt8 view. A fixed grid of 128 work items in y walks
// every height; each group counts into 9 local copies of every bin (bin b,
// copy c at b * 9 + c) and adds their sum once per bin to pOutHist. Bytes past
// the plane's row (the last texel's padding) are not counted.

__kernel __attribute__((reqd_work_group_size(32, 8, 1)))
void histogram(__global uint* pOutHist, __global const uchar* frame, int startX, int startY) {
    __local uint copies[256 * 9];
    const int lid = (int)(get_local_id(1) * get_local_size(0) + get_local_id(0));
    for (int c = 0; c < 9; ++c) copies[lid * 9 + c] = 0;
    barrier(CLK_LOCAL_MEM_FENCE);
    const int x = (int)get_global_id(0) + startX;
    const int height = qor_height(frame);
    if (x < qor_width_rgba_u8(frame)) {
        const int bytesInRow = min(qor_plane_row_bytes(frame) - 4 * x, 4);
        const int copy = lid % 9;
        for (int y = (int)get_global_id(1) + startY; y < height; y += (int)get_global_size(1)) {
            const uint texel = ((__global const uint*)qor_row(frame, y))[x];
            for (int k = 0; k < bytesInRow; ++k) atomic_inc(&copies[((texel >> (8 * k)) & 0xFFu) * 9 + copy]);
        }
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    uint sum = 0;
    for (int c = 0; c < 9; ++c) sum += copies[lid * 9 + c];
    atomic_add(&pOutHist[lid], sum);
}
