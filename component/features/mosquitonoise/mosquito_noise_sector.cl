// Sector classification of the mosquito-noise filter: one work item per word
// of four cells. The cells of a row are the whole words (the flag map holds
// them all); positions outside it are clamped to its last row or column.
//
// A group of 16 x 16 items (64 x 16 cells) first sums the flat and detail
// bits of each row of its cells and their 7-cell halo into running sums in
// local memory; each sector of a window is a few runs of one row, so its sum
// is a few differences of running sums. The runs come from MnrSectorMap: per
// sector (in order 0 .. 7) rows of {dy, first dx, last dx}, the centre left out.

#define MNR_SECTOR_TILE_COLUMNS 78
#define MNR_SECTOR_TILE_ROWS 30
#define MNR_SECTOR_PREFIX_COLUMNS 80

__constant char MnrFlatRuns[] = {
    -7, 1, 7, -6, 1, 6, -5, 1, 5, -4, 1, 4, -3, 1, 3, -2, 1, 2, -1, 1, 1,                   // 0
    -6, 7, 7, -5, 6, 7, -4, 5, 7, -3, 4, 7, -2, 3, 7, -1, 2, 7, 0, 1, 7,                    // 1
    1, 1, 7, 2, 2, 7, 3, 3, 7, 4, 4, 7, 5, 5, 7, 6, 6, 7, 7, 7, 7,                          // 2
    1, 0, 0, 2, 0, 1, 3, 0, 2, 4, 0, 3, 5, 0, 4, 6, 0, 5, 7, 0, 6,                          // 3
    1, -1, -1, 2, -2, -1, 3, -3, -1, 4, -4, -1, 5, -5, -1, 6, -6, -1, 7, -7, -1,            // 4
    0, -7, -1, 1, -7, -2, 2, -7, -3, 3, -7, -4, 4, -7, -5, 5, -7, -6, 6, -7, -7,            // 5
    -7, -7, -7, -6, -7, -6, -5, -7, -5, -4, -7, -4, -3, -7, -3, -2, -7, -2, -1, -7, -1,     // 6
    -7, -6, 0, -6, -5, 0, -5, -4, 0, -4, -3, 0, -3, -2, 0, -2, -1, 0, -1, 0, 0,             // 7
};

__constant char MnrEdgeRuns[] = {
    -4, 1, 4, -3, 1, 3, -2, 1, 2, -1, 1, 1,          // 0
    -3, 4, 4, -2, 3, 4, -1, 2, 4, 0, 1, 4,           // 1
    1, 1, 4, 2, 2, 4, 3, 3, 4, 4, 4, 4,              // 2
    1, 0, 0, 2, 0, 1, 3, 0, 2, 4, 0, 3,              // 3
    1, -1, -1, 2, -2, -1, 3, -3, -1, 4, -4, -1,      // 4
    0, -4, -1, 1, -4, -2, 2, -4, -3, 3, -4, -4,      // 5
    -4, -4, -4, -3, -4, -3, -2, -4, -2, -1, -4, -1,  // 6
    -4, -3, 0, -3, -2, 0, -2, -1, 0, -1, 0, 0,       // 7
};

// The sum over runs first .. last - 1 around tile cell (cc, rr) from the running sums.
__attribute__((always_inline)) int MnrRunsSum(__local const uchar* prefix, int rr, int cc, __constant const char* runs,
                                              int first, int last) {
    int sum = 0;
    for (int i = first; i < last; ++i) {
        __local const uchar* row = prefix + (rr + runs[3 * i]) * MNR_SECTOR_PREFIX_COLUMNS + cc;
        sum += (int)row[runs[3 * i + 2] + 1] - (int)row[runs[3 * i + 1]];
    }
    return sum;
}

__attribute__((always_inline)) int MnrDirection(int flatBefore, int flatAt, int flatAfter, int oppositeEdges,
                                                int edgeness, int flat1, int flat2, int flat3) {
    return mnr_direction_level(flatBefore + flatAt + flatAfter, oppositeEdges, edgeness, flat1, flat2, flat3);
}

// The mosquito level of tile cell (cc, rr).
__attribute__((always_inline)) int MnrCellLevel(__local const uchar* flatSums, __local const uchar* edgeSums, int rr,
                                                int cc, int edgeness, int flat1, int flat2, int flat3) {
    const int f0 = MnrRunsSum(flatSums, rr, cc, MnrFlatRuns, 0, 7);
    const int f1 = MnrRunsSum(flatSums, rr, cc, MnrFlatRuns, 7, 14);
    const int f2 = MnrRunsSum(flatSums, rr, cc, MnrFlatRuns, 14, 21);
    const int f3 = MnrRunsSum(flatSums, rr, cc, MnrFlatRuns, 21, 28);
    const int f4 = MnrRunsSum(flatSums, rr, cc, MnrFlatRuns, 28, 35);
    const int f5 = MnrRunsSum(flatSums, rr, cc, MnrFlatRuns, 35, 42);
    const int f6 = MnrRunsSum(flatSums, rr, cc, MnrFlatRuns, 42, 49);
    const int f7 = MnrRunsSum(flatSums, rr, cc, MnrFlatRuns, 49, 56);
    __local const uchar* centreRow = edgeSums + rr * MNR_SECTOR_PREFIX_COLUMNS + cc;
    const int centre = (int)centreRow[1] - (int)centreRow[0];
    const int e0 = MnrRunsSum(edgeSums, rr, cc, MnrEdgeRuns, 0, 4) + centre;
    const int e1 = MnrRunsSum(edgeSums, rr, cc, MnrEdgeRuns, 4, 8) + centre;
    const int e2 = MnrRunsSum(edgeSums, rr, cc, MnrEdgeRuns, 8, 12) + centre;
    const int e3 = MnrRunsSum(edgeSums, rr, cc, MnrEdgeRuns, 12, 16) + centre;
    const int e4 = MnrRunsSum(edgeSums, rr, cc, MnrEdgeRuns, 16, 20) + centre;
    const int e5 = MnrRunsSum(edgeSums, rr, cc, MnrEdgeRuns, 20, 24) + centre;
    const int e6 = MnrRunsSum(edgeSums, rr, cc, MnrEdgeRuns, 24, 28) + centre;
    const int e7 = MnrRunsSum(edgeSums, rr, cc, MnrEdgeRuns, 28, 32) + centre;
    int level = MnrDirection(f7, f0, f1, e4, edgeness, flat1, flat2, flat3);
    level = max(level, MnrDirection(f0, f1, f2, e5, edgeness, flat1, flat2, flat3));
    level = max(level, MnrDirection(f1, f2, f3, e6, edgeness, flat1, flat2, flat3));
    level = max(level, MnrDirection(f2, f3, f4, e7, edgeness, flat1, flat2, flat3));
    level = max(level, MnrDirection(f3, f4, f5, e0, edgeness, flat1, flat2, flat3));
    level = max(level, MnrDirection(f4, f5, f6, e1, edgeness, flat1, flat2, flat3));
    level = max(level, MnrDirection(f5, f6, f7, e2, edgeness, flat1, flat2, flat3));
    return max(level, MnrDirection(f6, f7, f0, e3, edgeness, flat1, flat2, flat3));
}

__kernel __attribute__((reqd_work_group_size(16, 16, 1)))
void MNSectorClassify(__global const uchar* flagMap, __global uchar* mosqMap, int widthWords, int h2,
                      int flagStrideWords, int shift, int mosqStrideWords, int edgeness, int flat1, int flat2,
                      int flat3) {
    __local uchar flatSums[MNR_SECTOR_TILE_ROWS * MNR_SECTOR_PREFIX_COLUMNS];
    __local uchar edgeSums[MNR_SECTOR_TILE_ROWS * MNR_SECTOR_PREFIX_COLUMNS];
    const int lx = (int)get_local_id(0);
    const int ly = (int)get_local_id(1);
    const int w2 = 4 * widthWords;
    const int x0 = (int)get_group_id(0) * 64 - 7;
    const int y0 = (int)get_group_id(1) * 16 - 7;
    const int lid = ly * 16 + lx;
    if (lid < MNR_SECTOR_TILE_ROWS) {
        __global const uchar* flags = flagMap + (size_t)clamp(y0 + lid, 0, h2 - 1) * (size_t)(4 * flagStrideWords);
        __local uchar* flat = flatSums + lid * MNR_SECTOR_PREFIX_COLUMNS;
        __local uchar* edge = edgeSums + lid * MNR_SECTOR_PREFIX_COLUMNS;
        int flatSum = 0;
        int edgeSum = 0;
        flat[0] = 0;
        edge[0] = 0;
        for (int c = 0; c < MNR_SECTOR_TILE_COLUMNS; ++c) {
            const int f = flags[clamp(x0 + c, 0, w2 - 1)];
            flatSum += f & 15;
            edgeSum += f / 16;
            flat[c + 1] = (uchar)flatSum;
            edge[c + 1] = (uchar)edgeSum;
        }
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    const int word = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (word >= widthWords || y >= h2) return;
    __global uchar* mosquitos = mosqMap + (size_t)y * (size_t)(4 * mosqStrideWords) + 4 * word;
    for (int k = 0; k < 4; ++k)
        mosquitos[k] =
            (uchar)MnrCellLevel(flatSums, edgeSums, ly + 7, 4 * lx + k + 7, edgeness, flat1, flat2, flat3);
}
