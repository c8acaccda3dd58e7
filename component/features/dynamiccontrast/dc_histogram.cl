// The luma histogram: 256 bins over the texels x >= startX, y >= startY of a
// 4-byte RGBA/UnsignedInt8 view. Whatever the grid, its groups of 32 x 8
// split the rows from startY into bands of consecutive whole rows, one band a
// group in the order of the groups, at least DC_BAND_ROWS rows a band (groups
// past the last band count nothing): reads that go straight along the plane
// (a strip of 32 texels a row, down the plane, waited on memory for most of
// the kernel). A group's first work item counts its band into 8 local
// histograms (plain increments, no atomics: the device runs a group's items
// one after another), the byte's place in its texel and the texel's parity
// choosing the histogram, so that runs of equal bytes do not wait on one
// counter; after the barrier work item b adds bin b of the 8 counts to
// pOutHist unless it is 0. Bytes past the plane's row (the last texel's
// padding) are not counted.

#define DC_COUNTERS 8
// Rows a band has at least: every group's sums go to pOutHist with atomic
// adds, which the device's threads contend for.
#define DC_BAND_ROWS 32

#define DC_HELPER static inline __attribute__((always_inline))

// The rows of a band.
DC_HELPER int dc_band_rows(__global const uchar* frame, int startY) {
    const int rows = max(qor_height(frame) - startY, 0);
    const int groups = (int)(get_num_groups(0) * get_num_groups(1));
    return max((rows + groups - 1) / groups, DC_BAND_ROWS);
}

// The bands with rows to count: the groups that take part.
DC_HELPER int dc_histogram_bands(__global const uchar* frame, int startY) {
    const int band = dc_band_rows(frame, startY);
    return (max(qor_height(frame) - startY, 0) + band - 1) / band;
}

// A group's part (counts: its local histograms); 0 for a group past the last band.
DC_HELPER int dc_histogram_group(__global uint* pOutHist, __global const uchar* frame, int startX, int startY,
                                 __local uint* counts) {
    const int width = qor_width_rgba_u8(frame);
    const int height = qor_height(frame);
    const int band = dc_band_rows(frame, startY);
    const int y0 = startY + (int)(get_group_id(1) * get_num_groups(0) + get_group_id(0)) * band;
    const int y1 = min(y0 + band, height);
    // The same for the whole group: no item is left at a barrier.
    if (y0 >= y1) return 0;
    const int lid = (int)(get_local_id(1) * get_local_size(0) + get_local_id(0));
    for (int c = 0; c < DC_COUNTERS; ++c) counts[c * 256 + lid] = 0;
    barrier(CLK_LOCAL_MEM_FENCE);
    if (lid == 0) {
        const int rowBytes = qor_plane_row_bytes(frame);
        // Texels startX .. whole - 1 lie wholly inside the row.
        const int whole = max(startX, min(width, rowBytes / 4));
        for (int y = y0; y < y1; ++y) {
            __global const uint* row = (__global const uint*)qor_row(frame, y);
            for (int x = startX; x < whole; ++x) {
                const uint texel = row[x];
                __local uint* own = counts + (x & 1) * 1024;
                ++own[texel & 0xFFu];
                ++own[256 + ((texel >> 8) & 0xFFu)];
                ++own[512 + ((texel >> 16) & 0xFFu)];
                ++own[768 + (texel >> 24)];
            }
            for (int x = whole; x < width; ++x) {
                const uint texel = row[x];
                const int bytesInRow = min(rowBytes - 4 * x, 4);
                for (int k = 0; k < bytesInRow; ++k) ++counts[k * 256 + ((texel >> (8 * k)) & 0xFFu)];
            }
        }
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    uint sum = 0;
    for (int c = 0; c < DC_COUNTERS; ++c) sum += counts[c * 256 + lid];
    if (sum != 0) atomic_add(&pOutHist[lid], sum);
    return 1;
}

__kernel __attribute__((reqd_work_group_size(32, 8, 1)))
void histogram(__global uint* pOutHist, __global const uchar* frame, int startX, int startY) {
    __local uint counts[256 * DC_COUNTERS];
    dc_histogram_group(pOutHist, frame, startX, startY, counts);
}
