// What the deblocking programs share: reads of a luma plane's pixels and
// lines, and the blocks of a work item. Planes are word buffers, stride words
// per row; startX and startY move the block grid, in blocks.

#define DBK_KERNEL __kernel __attribute__((reqd_work_group_size(8, 8, 1)))
#define DBK_HELPER static inline __attribute__((always_inline))

DBK_HELPER float dbk_byte_of(uint w, int k) { return (float)((w >> (8 * k)) & 0xFFu); }

DBK_HELPER float dbk_pixel(__global const uint* p, int stride, int x, int y) {
    return dbk_byte_of(p[y * stride + (x >> 2)], x & 3);
}

// Pixels x0 .. x0 + 5 of row y, and pixels y0 .. y0 + 5 of column x.
DBK_HELPER DbkLine dbk_row_line(__global const uint* p, int stride, int x0, int y) {
    return dbk_line(dbk_pixel(p, stride, x0, y), dbk_pixel(p, stride, x0 + 1, y), dbk_pixel(p, stride, x0 + 2, y),
                    dbk_pixel(p, stride, x0 + 3, y), dbk_pixel(p, stride, x0 + 4, y), dbk_pixel(p, stride, x0 + 5, y));
}
DBK_HELPER DbkLine dbk_column_line(__global const uint* p, int stride, int x, int y0) {
    return dbk_line(dbk_pixel(p, stride, x, y0), dbk_pixel(p, stride, x, y0 + 1), dbk_pixel(p, stride, x, y0 + 2),
                    dbk_pixel(p, stride, x, y0 + 3), dbk_pixel(p, stride, x, y0 + 4), dbk_pixel(p, stride, x, y0 + 5));
}

// Blocks of a work item: a span of a block row, one block an iteration of a
// loop of the kernel's own, which the compiler vectorises (with one block per
// work item PoCL packs like measures into pairs and leaves the work-item loop
// scalar, or gathers and scatters each block's rows).
#define DBK_SPAN 8

// Work item (i, j) takes blocks bx0 = startX + DBK_SPAN i .. of block row
// by = startY + j; the block map's size from the Y plane's.
typedef struct {
    int bx0, by, mapWidth, mapHeight;
} DbkSpan;

DBK_HELPER DbkSpan dbk_span(int startX, int startY, int width, int height) {
    DbkSpan s;
    s.bx0 = startX + DBK_SPAN * (int)get_global_id(0);
    s.by = startY + (int)get_global_id(1);
    s.mapWidth = width / 8;
    s.mapHeight = height / 8;
    return s;
}

// The end of the span's blocks below column limit.
DBK_HELPER int dbk_span_end(DbkSpan s, int limit) { return min(s.bx0 + DBK_SPAN, limit); }
