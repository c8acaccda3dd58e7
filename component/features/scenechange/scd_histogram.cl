// The luma histograms of wSize x wSize regions of a plane viewed as
// RGBA/UnsignedInt8 (four luma bytes per texel). Region z = global id 2 at
// column z % wSize, row z / wSize covers texels [divX nx, divX (nx + 1)) x
// [divY ny, divY (ny + 1)); rows below the plane read as its last row. A
// group counts into ten interleaved local copies of every bin (bin v, copy c at
// 10 v + c), so that neighbouring items seldom meet on one counter, and adds
// their sum to pOutHist[256 z + v].

__kernel __attribute__((reqd_work_group_size(32, 8, 1)))
void SCDHistogram(__global uint* pOutHist, __global const uchar* frame, int divX, int divY, int wSize) {
    __local uint copies[SCD_BINS * SCD_COPIES];
    const int i = (int)(get_local_id(1) * get_local_size(0) + get_local_id(0));
    for (int c = 0; c < SCD_COPIES; ++c) copies[SCD_COPIES * i + c] = 0;
    barrier(CLK_LOCAL_MEM_FENCE);
    const int z = (int)get_global_id(2);
    const int nx = z % wSize, ny = z / wSize;
    const int gx = (int)get_global_id(0);
    if (gx < divX) {
        const int x = gx + divX * nx;
        const int lastY = qor_height(frame) - 1;
        const int copy = i % SCD_COPIES;
        for (int y = (int)get_global_id(1) + divY * ny; y < divY * (ny + 1); y += SCD_GRID_ROWS) {
            const uint texel = ((__global const uint*)qor_row(frame, min(y, lastY)))[x];
            for (int k = 0; k < 32; k += 8) atomic_inc(&copies[SCD_COPIES * ((texel >> k) & 0xFFu) + copy]);
        }
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    uint sum = 0;
    for (int c = 0; c < SCD_COPIES; ++c) sum += copies[SCD_COPIES * i + c];
    atomic_add(&pOutHist[SCD_BINS * z + i], sum);
}
