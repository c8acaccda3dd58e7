// Black-border detection of a luma plane (R/UnsignedInt8).
//
// statscan: one work item per row; rowCounts[y] = pixels of row y brighter
// than threshold, and each such pixel adds one to colCounts[x] (zeroed first).
// colproc: one work item; borders[0], borders[1] = first and last column whose
// count reaches minCount (-1, -1 when none).
// rowproc: one work item; borders[2], borders[3] = the same for the rows.

__kernel void statscan(__global const uchar* luma, uint threshold, __global uint* rowCounts,
                       volatile __global uint* colCounts) {
    const int y = get_global_id(0);
    const qor_desc d = qor_load_desc(luma);
    if (y >= d.height) return;
    __global const uchar* row = d.rows + (size_t)y * d.pitch;
    uint count = 0;
    for (int x = 0; x < d.row_bytes; ++x) {
        if (row[x] > threshold) {
            ++count;
            atomic_inc(&colCounts[x]);
        }
    }
    rowCounts[y] = count;
}

// First and last index of counts[0 .. n-1] holding at least minCount.
static void vv2_find_span(__global const uint* counts, int n, uint minCount, __global int* span) {
    int first = -1, last = -1;
    for (int i = 0; i < n; ++i) {
        if (counts[i] >= minCount) {
            if (first < 0) first = i;
            last = i;
        }
    }
    span[0] = first;
    span[1] = last;
}

__kernel void colproc(__global const uint* colCounts, int width, uint minCount, __global int* borders) {
    if (get_global_id(0) == 0) vv2_find_span(colCounts, width, minCount, borders);
}

__kernel void rowproc(__global const uint* rowCounts, int height, uint minCount, __global int* borders) {
    if (get_global_id(0) == 0) vv2_find_span(rowCounts, height, minCount, borders + 2);
}
