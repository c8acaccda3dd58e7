// Weaves two field planes into a frame: output row ty is row ty / 2 of top
// (even ty) or of bottom (odd ty). One byte per work item over rowBytes x
// height; out is written as a buffer of pitch bytes per row. offset is not
// used.
__kernel __attribute__((reqd_work_group_size(64, 1, 1)))
void ReconstructWeave(__global const uchar* restrict top, __global const uchar* restrict bottom,
                      __global uchar* restrict out, int rowBytes, int height, int offset, int pitch) {
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    const bool inside = (get_group_id(0) + 1) * get_local_size(0) <= rowBytes && y < height;
    if (!inside && (x >= rowBytes || y >= height)) return;
    __global const uchar* field = (y & 1) ? bottom : top;
    out[(size_t)y * pitch + x] = qor_row(field, y / 2)[x];
}
