// MedianFilter3x3: a work group of 16 x 4 vectors loads the 18 x 6 tile
// around it (coordinates clamped to the field), then each vector becomes the
// vector median of those of its 3 x 3 neighbours whose confidence is not
// below its own; a changed vector loses its confidence. Fields are short2
// buffers (vectors; companions: bestSad, confidence), pitch in elements.

__kernel __attribute__((reqd_work_group_size(16, 4, 1))) void MedianFilter3x3(
    __global const short2* pInMotionVectors, __global const short2* pInVectorsAddInfo,
    __global short2* pOutMotionVectors, __global short2* pOutVectorsAddInfo, int vectorsFieldWidth,
    int vectorsFieldHeight, int vectorsFieldPitch) {
    __local short2 tileVectors[18 * 6];
    __local ushort tileConf[18 * 6];
    const int lx = get_local_id(0), ly = get_local_id(1), lid = 16 * ly + lx;
    const int gx0 = 16 * (int)get_group_id(0) - 1, gy0 = 4 * (int)get_group_id(1) - 1;
    for (int t = lid; t < 18 * 6; t += 64) {
        const int x = clamp(gx0 + t % 18, 0, vectorsFieldWidth - 1), y = clamp(gy0 + t / 18, 0, vectorsFieldHeight - 1);
        tileVectors[t] = pInMotionVectors[y * vectorsFieldPitch + x];
        tileConf[t] = (ushort)pInVectorsAddInfo[y * vectorsFieldPitch + x].y;
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    const int x = (int)get_global_id(0), y = (int)get_global_id(1);
    if (x >= vectorsFieldWidth || y >= vectorsFieldHeight) return;
    const int centre = 18 * (ly + 1) + lx + 1;
    const ushort own = tileConf[centre];
    short2 chosen = tileVectors[centre];
    long least = LONG_MAX;
    for (int i = 0; i < 9; ++i) {
        const int ti = centre + 18 * (i / 3 - 1) + i % 3 - 1;
        if (tileConf[ti] < own) continue;
        const short2 vi = tileVectors[ti];
        long sum = 0;
        for (int j = 0; j < 9; ++j) {
            const int tj = centre + 18 * (j / 3 - 1) + j % 3 - 1;
            if (tileConf[tj] < own) continue;
            const int dx = (short)(vi.x - tileVectors[tj].x), dy = (short)(vi.y - tileVectors[tj].y);
            sum += (long)(dx * dx) + (long)(dy * dy);
        }
        if (sum < least) {
            least = sum;
            chosen = vi;
        }
    }
    const short2 in = tileVectors[centre];
    short2 info = pInVectorsAddInfo[y * vectorsFieldPitch + x];
    if (chosen.x != in.x || chosen.y != in.y) info.y = 0;
    pOutMotionVectors[y * vectorsFieldPitch + x] = chosen;
    pOutVectorsAddInfo[y * vectorsFieldPitch + x] = info;
}
