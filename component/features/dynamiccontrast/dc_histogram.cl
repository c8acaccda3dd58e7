// The luma histogram: 256 bins over the texels x >= startX, y >= startY of a
// 4-byte RGBA/UnsignedInt8 view. A fixed grid of 128 work items in y walks
// every height: the group of 32 x 8 covers its 32 texel columns in the rows
// whose index modulo 128 falls on its 8 rows. Its first 8 work items count
// one of those rows each, every 128th row, into a local histogram of their
// own (plain increments, no atomics: the device runs a group's items one
// after another, and an atomic per byte cost most of the kernel); after the
// barrier work item b adds bin b of the 8 counts once to pOutHist. Bytes past
// the plane's row (the last texel's padding) are not counted.

#define DC_COUNTERS 8

__kernel __attribute__((reqd_work_group_size(32, 8, 1)))
void histogram(__global uint* pOutHist, __global const uchar* frame, int startX, int startY) {
    __local uint counts[256 * DC_COUNTERS];
    const int lid = (int)(get_local_id(1) * get_local_size(0) + get_local_id(0));
    for (int c = 0; c < DC_COUNTERS; ++c) counts[c * 256 + lid] = 0;
    barrier(CLK_LOCAL_MEM_FENCE);
    if (lid < DC_COUNTERS) {
        __local uint* own = counts + lid * 256;
        const int width = qor_width_rgba_u8(frame);
        const int height = qor_height(frame);
        const int rowBytes = qor_plane_row_bytes(frame);
        const int x0 = (int)(get_group_id(0) * get_local_size(0)) + startX;
        const int x1 = min(x0 + (int)get_local_size(0), width);
        const int y0 = (int)(get_group_id(1) * get_local_size(1)) + lid + startY;
        for (int y = y0; y < height; y += (int)get_global_size(1)) {
            __global const uint* row = (__global const uint*)qor_row(frame, y);
            for (int x = x0; x < x1; ++x) {
                const uint texel = row[x];
                const int bytesInRow = min(rowBytes - 4 * x, 4);
                for (int k = 0; k < bytesInRow; ++k) ++own[(texel >> (8 * k)) & 0xFFu];
            }
        }
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    uint sum = 0;
    for (int c = 0; c < DC_COUNTERS; ++c) sum += counts[c * 256 + lid];
    atomic_add(&pOutHist[lid], sum);
}
