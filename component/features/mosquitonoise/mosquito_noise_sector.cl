// Sector classification of the mosquito-noise filter: one work item per word
// of four cells. The cells of a row are the whole words (the flag map holds
// them all); positions outside it are clamped to its last row or column.

__attribute__((always_inline)) int MnrMapAt(__global const uchar* map, int strideBytes, int x, int y, int width,
                                            int height) {
    return map[(size_t)clamp(y, 0, height - 1) * (size_t)strideBytes + (size_t)clamp(x, 0, width - 1)];
}

__kernel __attribute__((reqd_work_group_size(16, 16, 1)))
void MNSectorClassify(__global const uchar* flagMap, __global uchar* mosqMap, int widthWords, int h2,
                      int flagStrideWords, int shift, int mosqStrideWords, int edgeness, int flat1, int flat2,
                      int flat3) {
    const int word = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (word >= widthWords || y >= h2) return;
    const int w2 = 4 * widthWords;
    const int flagStride = 4 * flagStrideWords;
    for (int k = 0; k < 4; ++k) {
        const int x = 4 * word + k;
        int flat[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        int edge[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        for (int dy = -7; dy <= 7; ++dy)
            for (int dx = -7; dx <= 7; ++dx) {
                if (dx == 0 && dy == 0) continue;
                const int f = MnrMapAt(flagMap, flagStride, x + dx, y + dy, w2, h2);
                const int s = MnrSectorMap[(dy + 7) * 15 + dx + 7];
                flat[s] += f & 15;
                if (dx >= -4 && dx <= 4 && dy >= -4 && dy <= 4) edge[s] += f / 16;
            }
        const int centre = MnrMapAt(flagMap, flagStride, x, y, w2, h2) / 16;
        int level = 0;
        for (int i = 0; i < 8; ++i) {
            const int f = flat[(i + 7) % 8] + flat[i] + flat[(i + 1) % 8];
            level = max(level, mnr_direction_level(f, edge[(i + 4) % 8] + centre, edgeness, flat1, flat2, flat3));
        }
        mosqMap[(size_t)y * (size_t)(4 * mosqStrideWords) + (size_t)x] = (uchar)level;
    }
}
