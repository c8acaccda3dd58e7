// The luma histograms of wSize x wSize regions of a plane viewed as
// RGBA/UnsignedInt8 (four luma bytes per texel). Region z = global id 2 at
// column z % wSize, row z / wSize covers texels [divX nx, divX (nx + 1)) x
// [divY ny, divY (ny + 1)); rows below the plane read as its last row. One
// work item (a group of its own) counts one of the region's SCD_BANDS bands
// of rows with plain increments, into a local copy of the bins per byte of
// the texel (so that like neighbours do not wait on one counter), and adds
// their sums to pOutHist[256 z + v].

__kernel __attribute__((reqd_work_group_size(1, 1, 1)))
void SCDHistogram(__global uint* pOutHist, __global const uchar* frame, int divX, int divY, int wSize) {
    __local uint counts[4 * SCD_BINS];
    for (int v = 0; v < 4 * SCD_BINS; ++v) counts[v] = 0;
    const int z = (int)get_global_id(2);
    const int nx = z % wSize, ny = z / wSize;
    const int band = (int)get_global_id(1);
    const int lastY = qor_height(frame) - 1;
    const int yEnd = divY * ny + divY * (band + 1) / SCD_BANDS;
    for (int y = divY * ny + divY * band / SCD_BANDS; y < yEnd; ++y) {
        __global const uint* row = (__global const uint*)qor_row(frame, min(y, lastY)) + divX * nx;
        for (int x = 0; x < divX; ++x) {
            const uint texel = row[x];
            for (int k = 0; k < 4; ++k) ++counts[SCD_BINS * k + ((texel >> (8 * k)) & 0xFFu)];
        }
    }
    for (int v = 0; v < SCD_BINS; ++v) {
        const uint sum = counts[v] + counts[SCD_BINS + v] + counts[2 * SCD_BINS + v] + counts[3 * SCD_BINS + v];
        if (sum != 0) atomic_add(&pOutHist[SCD_BINS * z + v], sum);
    }
}
